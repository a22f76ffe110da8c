#pragma once
#include <QHash>
#include <QPrinter>
#include <QString>
#include <memory>

namespace report {

// Where reports print: the system's (CUPS) printers by name, or in tests
// named printers that write PDF files.
class Printers
{
public:
    virtual ~Printers() = default;
    virtual bool exists(const QString &name) const = 0;
    // A printer set up for name (empty: the default printer); null when none.
    virtual std::unique_ptr<QPrinter> open(const QString &name) const = 0;

    static Printers &current();
    static void setCurrent(std::shared_ptr<Printers> printers);
};

class SystemPrinters final : public Printers
{
public:
    bool exists(const QString &name) const override;
    std::unique_ptr<QPrinter> open(const QString &name) const override;
};

// Named printers that print into PDF files.
class PdfFilePrinters final : public Printers
{
public:
    void add(const QString &name, const QString &pdfPath) { m_files.insert(name, pdfPath); }
    bool exists(const QString &name) const override { return m_files.contains(name); }
    std::unique_ptr<QPrinter> open(const QString &name) const override;

private:
    QHash<QString, QString> m_files;
};

} // namespace report
