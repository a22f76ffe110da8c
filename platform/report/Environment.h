#pragma once
#include "platform/report/Dataset.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace report {

// Answers a report variable; returns false to leave it unset.
using VariableHandler = std::function<bool(const QString &name, QVariant &value)>;

// A group of variables shown together in the designer's variable list.
struct VariableCategory
{
    QString name;
    QStringList variables;
};

// A function a template may call from its expressions or script.
struct Function
{
    QString name;
    QString declaration;
    QString category;
    QString description;
    // Null: the call does nothing and yields an empty value.
    std::function<QVariant(const QVariantList &)> handler;
};

// What a template's own database-connection object logs in with.
struct ConnectionParams
{
    QString database;
    QString user;
    QString password;
    QString role;
    QString charset;
};

// Runs a template query on a connection of its own; throws report::Error.
using ConnectionOpener = std::function<DatasetPtr(const ConnectionParams &, const QString &sql)>;

} // namespace report
