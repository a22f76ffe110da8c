#pragma once
#include "data/settings/SettingsDocument.h"
#include <QList>
#include <QString>

// One written setting, or the removal of a whole section (key and value unused).
struct SettingChange
{
    QString section;
    QString key;
    QString value;
    bool removesSection = false;
};

// regparams.xml and regparams.bak in a folder, shared by both programs.
// Every access holds an exclusive lock on regparams.lock; a save writes a
// temporary file, flushes it, then rotates: the old .bak goes, the current
// file becomes .bak and the new one takes its place.
class SettingsFile
{
public:
    SettingsFile(QString folder, QString rootName, QString fileName = QStringLiteral("regparams.xml"), QString backupName = QStringLiteral("regparams.bak"));

    // Where the settings of this start came from.
    enum class Source {
        FirstStart, // neither regparams.xml nor regparams.bak: a new installation
        File,       // regparams.xml
        Backup,     // regparams.xml missing, unreadable or damaged; regparams.bak
        Defaults,   // neither file usable: every setting stands on its default
    };

    struct Loaded
    {
        SettingsDocument document;
        QString problem; // Russian text when regparams.xml was not usable
        Source source = Source::File;
    };

    // The document of the file. On a first start the file is created holding
    // only the root; a missing file with a usable backup is restored from it.
    // A damaged or unreadable file is left as it is and the document comes
    // from the backup, else empty.
    Loaded load();

    // Re-reads the file, applies the changes to it and saves it. `memory` is
    // the base when the file is missing or damaged (a damaged file is kept as
    // regparams.damaged); it becomes the saved document. False (with error)
    // when the file could not be written, or exists but cannot be read (it is
    // never overwritten then); the files are then as they were.
    bool save(const QList<SettingChange> &changes, SettingsDocument &memory, QString &error);

    QString path() const;
    QString backupPath() const;
    QString damagedPath() const;
    QString lockPath() const;

private:
    bool writeRotated(const QByteArray &bytes, bool keepDamaged, QString &error);

    QString folder_;
    QString rootName_;
    QString fileName_;
    QString backupName_;
};
