/*
 * Keeps the template with the caller's datasets, variable handler, secret names, functions and
 * connection opener, and prepare passes them together to prepareTemplate as one EngineInput.
 * Prepared pages stay cached until a load, clear or new preparation. Failures are recorded through
 * failWith, which stores the message and returns false so callers can return its result.
 */
#include "platform/report/Report.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"

namespace report {

Report::Report(QObject *parent) : QObject(parent) {}

bool Report::failWith(const QString &error)
{
    m_lastError = error;
    return false;
}

bool Report::loadFromFile(const QString &path)
{
    // Earlier pages are forgotten and the path remembered even when the load then fails.
    m_isPrepared = false;
    m_prepared = {};
    m_fileName = path;
    QString error;
    // On failure the template's error becomes lastError and false is returned.
    return m_template.loadFromFile(path, &error) || failWith(error);
}

bool Report::saveToFile(const QString &path)
{
    QString error;
    if (!m_template.saveToFile(path, &error))
        return failWith(error);
    // The file name changes only after a successful save.
    m_fileName = path;
    return true;
}

void Report::clear()
{
    m_template.clear();
    m_fileName.clear();
    m_prepared = {};
    m_isPrepared = false;
}

void Report::setDataset(const QString &name, DatasetPtr dataset)
{
    // Keys are lower-cased, so names differing only in case are one dataset: setting "Goods" then
    // "goods" replaces the dataset but datasetNames still lists "Goods" once.
    if (!m_datasets.contains(name.toLower()))
        m_datasetNames << name;
    m_datasets.insert(name.toLower(), std::move(dataset));
}

void Report::clearDatasets()
{
    m_datasets.clear();
    m_datasetNames.clear();
}

QStringList Report::datasetNames() const { return m_datasetNames; }

void Report::addVariables(const QString &category, const QStringList &names)
{
    // Categories match by exact name; new variable names are appended and repeats skipped, while
    // an unknown category is appended with its names as given.
    for (auto &c : m_categories)
        if (c.name == category) {
            for (const auto &n : names)
                if (!c.variables.contains(n))
                    c.variables << n;
            return;
        }
    m_categories.append({category, names});
}

void Report::registerFunction(const Function &function)
{
    // A name matched without regard to case is replaced in place, keeping its position in the
    // list.
    for (auto &f : m_functions)
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            f = function;
            return;
        }
    m_functions.append(function);
}

bool Report::prepare()
{
    // Reset first, so a failed preparation leaves no pages and ensurePrepared will try again.
    m_isPrepared = false;
    m_prepared = {};
    EngineInput input{m_datasets, m_variables, m_secret, m_functions, m_opener};
    try {
        // Only report::Error is caught and turned into lastError; any other exception leaves this
        // method.
        m_prepared = prepareTemplate(m_template, input);
    } catch (const Error &e) {
        return failWith(e.message());
    }
    m_isPrepared = true;
    // Emitted only on success, after the pages are stored, so listeners read the new pages.
    emit reportPrepared();
    return true;
}

bool Report::exportTo(ExportFormat format, const QString &path)
{
    if (!ensurePrepared())
        return false;
    QString error;
    return exportReport(m_prepared, format, path, &error) || failWith(error);
}

} // namespace report
