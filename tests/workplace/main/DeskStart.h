#pragma once
#include "tests/fakes/webservice/FakeWebService.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/RecordingMessageService.h"
#include "workplace/app/DeskApplication.h"
#include "workplace/model/DeskSettings.h"

#include <QStringList>
#include <QVariant>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TfrmMain;

// A program folder with a copy of the template database as the default
// "Zizudivezur.fdb", the web service on loopback and recorded message boxes;
// KvironDesk's main window is started on it.
class DeskStart : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a user with a hashed password and the given rights, before the start.
    void addUser(int id, const QString &name, const QString &password, const RightFlags &rights);
    // Runs SQL on the program's database file from a connection of its own.
    void execute(const QString &sql);
    // The first value a query answers, from a connection of its own.
    QVariant scalarOf(const QString &sql);
    // One stock line 9001: 10 packs of "Анальгин" at 100, barcode 4600000000015.
    void seedStockLine();

    // A new application object, started (with its database-opening window) for a main window.
    desk::DeskApplication &startApplication();
    TfrmMain &start();
    void login(const QString &password);
    // Captions of the visible tabs, in order, and the active one.
    QStringList visibleTabs() const;
    QString activeTab() const;

    QTemporaryDir folder;
    QString dbPath;
    fakews::FakeWebService service;
    ui::ScopedMessageFake messages;
    ui::ScopedDialogFake dialogs;
    std::unique_ptr<desk::DeskApplication> application;
    std::unique_ptr<TfrmMain> window;
};

RightFlags rightsOf(std::initializer_list<Right> rights);
