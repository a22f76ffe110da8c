#pragma once
#include "platform/report/Environment.h"
#include "platform/report/Export.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"
#include <QHash>
#include <QObject>
#include <QSet>

namespace report {

// A report component: a template with the datasets, variables and
// functions its caller offers, prepared into pages and exported; the preview,
// printing and the designer are in ReportWindows.h. A screen owns one (a child QObject) and uses it like this:
//
//     report->loadFromFile(path);                       // false: empty report, lastError()
//     report->setDataset("Товары в чеке", rows);        // a report::Dataset
//     report->setVariableHandler([](const QString &name, QVariant &value) { ...; return true; });
//     report->setPrinterName(printer);
//     report::showPreview(*report, this);               // or print(*report, false), exportTo(...)
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);

    Template &reportTemplate() { return m_template; }
    const Template &reportTemplate() const { return m_template; }
    // A file that is missing or not a template leaves the report empty.
    bool loadFromFile(const QString &path);
    bool saveToFile(const QString &path);
    void clear();
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }

    void setDataset(const QString &name, DatasetPtr dataset);
    void clearDatasets();
    QStringList datasetNames() const;

    void setVariableHandler(VariableHandler handler) { m_variables = std::move(handler); }
    void addVariables(const QString &category, const QStringList &names);
    const QList<VariableCategory> &variableCategories() const { return m_categories; }
    // A secret variable reaches only the template's database-connection objects.
    void setSecretVariable(const QString &name) { m_secret.insert(name); }
    bool isSecretVariable(const QString &name) const { return m_secret.contains(name); }

    // Adds a function, or replaces the one of the same name.
    void registerFunction(const Function &function);
    const QList<Function> &functions() const { return m_functions; }

    void setConnectionOpener(ConnectionOpener opener) { m_opener = std::move(opener); }

    void setPrinterName(const QString &name) { m_printerName = name; }
    QString printerName() const { return m_printerName; }

    // The caller's own mark on the component (a screen's "set up once" flag).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Prepares anew, discarding an earlier preparation.
    bool prepare();
    const PreparedReport &prepared() const { return m_prepared; }

    // Prepares when not yet prepared; false with lastError() when that fails.
    bool ensurePrepared() { return m_isPrepared || prepare(); }
    bool exportTo(ExportFormat format, const QString &path);

    QString lastError() const { return m_lastError; }
    // Records a failure of an operation on the report (empty: cancelled); always false.
    bool failWith(const QString &error);

signals:
    void reportPrepared();

private:
    Template m_template;
    QString m_fileName;
    QHash<QString, DatasetPtr> m_datasets;
    QStringList m_datasetNames;
    VariableHandler m_variables;
    QList<VariableCategory> m_categories;
    QSet<QString> m_secret;
    QList<Function> m_functions;
    ConnectionOpener m_opener;
    QString m_printerName;
    int m_tag = 0;
    PreparedReport m_prepared;
    bool m_isPrepared = false;
    QString m_lastError;
};

} // namespace report
