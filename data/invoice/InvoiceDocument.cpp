#include "data/invoice/InvoiceDocument.h"
#include "platform/sys/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace invoice {

void FieldSet::add(const QString &name, const QString &text)
{
    const QString key = name.toLower();
    if (!values_.contains(key))
        values_.insert(key, text);
}

std::optional<QString> FieldSet::find(const QString &name) const
{
    const auto it = values_.constFind(name.toLower());
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

QString FieldSet::text(const QString &name, const QString &defaultValue) const
{
    return find(name).value_or(defaultValue);
}

namespace {

// The text with its declaration removed, decoded as the declaration says.
QString decode(const QByteArray &bytes)
{
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const auto match = declaration.match(QString::fromLatin1(body.left(200)));
    const bool utf8 = match.hasMatch()
        && match.captured().contains(QStringLiteral("utf-8"), Qt::CaseInsensitive);
    QString text = utf8 ? QString::fromUtf8(body) : sys::fromWindows1251(body);
    return text.remove(declaration);
}

// A tree of the elements with their direct text, built from the stream.
struct Node
{
    QString name;
    QString text;
    QList<Node> children;

    const Node *child(const QString &childName) const
    {
        for (const Node &c : children)
            if (c.name.compare(childName, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

class StrictReader
{
public:
    explicit StrictReader(const QString &text) : reader_(text) {}

    // The root element and its PointID; an error text when the document is refused or broken.
    std::optional<Node> readRoot(QString &pointId)
    {
        while (!reader_.atEnd()) {
            const auto token = reader_.readNext();
            if (!checkToken(token))
                return std::nullopt;
            if (token == QXmlStreamReader::StartElement) {
                pointId = reader_.attributes().value(QStringLiteral("PointID")).toString();
                auto root = readElement(1);
                if (!root)
                    return std::nullopt;
                // What follows the root must be well-formed too.
                while (!reader_.atEnd())
                    if (!checkToken(reader_.readNext()))
                        return std::nullopt;
                return root;
            }
        }
        if (!reader_.hasError())
            malformed_ = QStringLiteral("нет корневого элемента");
        else
            malformed_ = reader_.errorString();
        return std::nullopt;
    }

    QString refused() const { return refused_; }
    QString malformed() const { return malformed_; }

private:
    bool checkToken(QXmlStreamReader::TokenType token)
    {
        if (token == QXmlStreamReader::DTD) {
            refused_ = QStringLiteral("файл содержит определение типа документа (DTD)");
            return false;
        }
        if (token == QXmlStreamReader::EntityReference) {
            refused_ = QStringLiteral("файл содержит ссылку на сущность");
            return false;
        }
        if (token == QXmlStreamReader::Invalid) {
            malformed_ = reader_.errorString() + QStringLiteral(" (строка %1)").arg(reader_.lineNumber());
            return false;
        }
        return true;
    }

    std::optional<Node> readElement(int depth)
    {
        if (depth > kMaxInvoiceDepth) {
            refused_ = QStringLiteral("вложенность элементов больше %1").arg(kMaxInvoiceDepth);
            return std::nullopt;
        }
        Node node;
        node.name = reader_.name().toString();
        while (true) {
            const auto token = reader_.readNext();
            if (!checkToken(token))
                return std::nullopt;
            if (token == QXmlStreamReader::StartElement) {
                auto child = readElement(depth + 1);
                if (!child)
                    return std::nullopt;
                node.children.append(std::move(*child));
            } else if (token == QXmlStreamReader::Characters) {
                node.text += reader_.text();
            } else if (token == QXmlStreamReader::EndElement) {
                return node;
            } else if (reader_.atEnd()) {
                malformed_ = QStringLiteral("файл оборван");
                return std::nullopt;
            }
        }
    }

    QXmlStreamReader reader_;
    QString refused_;
    QString malformed_;
};

FieldSet fieldsOf(const Node &record)
{
    FieldSet fields;
    for (const Node &field : record.children)
        fields.add(field.name, field.text);
    return fields;
}

}

ReadResult parseInvoice(const QByteArray &bytes)
{
    ReadResult result;
    StrictReader reader(decode(bytes));
    QString pointId;
    const std::optional<Node> root = reader.readRoot(pointId);
    if (!root) {
        result.status = reader.refused().isEmpty() ? ReadResult::Status::Malformed : ReadResult::Status::Refused;
        result.error = reader.refused().isEmpty() ? reader.malformed() : reader.refused();
        return result;
    }
    const Node *header = root->child(QStringLiteral("Заголовок"));
    const Node *lines = root->child(QStringLiteral("Строки"));
    if (!header || !lines) {
        result.status = ReadResult::Status::NotInvoice;
        return result;
    }
    result.status = ReadResult::Status::Invoice;
    result.document.pointId = pointId;
    result.document.header = fieldsOf(*header);
    for (const Node &line : lines->children)
        result.document.lines.append(fieldsOf(line));
    return result;
}

ReadResult readInvoiceFile(const QString &path)
{
    ReadResult result;
    const QFileInfo info(path);
    if (info.size() > kMaxInvoiceFileSize) {
        result.status = ReadResult::Status::Refused;
        result.error = QStringLiteral("файл больше %1 МБ").arg(kMaxInvoiceFileSize / (1024 * 1024));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadResult::Status::Unreadable;
        result.error = file.errorString();
        return result;
    }
    // Read no more than the cap even if the file grew after the check.
    const QByteArray bytes = file.read(kMaxInvoiceFileSize + 1);
    if (bytes.size() > kMaxInvoiceFileSize) {
        result.status = ReadResult::Status::Refused;
        result.error = QStringLiteral("файл больше %1 МБ").arg(kMaxInvoiceFileSize / (1024 * 1024));
        return result;
    }
    return parseInvoice(bytes);
}

}
