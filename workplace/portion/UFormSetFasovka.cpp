/*
 * Dialog where a unit count of a pack is typed and shown split into whole packs plus a fraction of
 * units over the pack size. fill sets the labels and the pack size, which is kept as lblFasovka's
 * Tag property, and the text-changed handler recomputes the split on every edit. The edit takes
 * digits only, through both a validator and a key filter. askPortion runs the dialog modally and
 * returns the split the labels show. It returns nothing when the dialog is cancelled or the pack
 * size is 1 or less.
 */
#include "workplace/portion/UFormSetFasovka.h"

#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/NamedWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Units up to nine digits: no overflow of the split.
constexpr int kMaxUnitDigits = 9;

// A bold label in the given pixel size, used for the product names, the pack size and the parts of
// the split.
QLabel *bigLabel(const char *name, QWidget *parent, int pixelSize)
{
    auto *label = ui::named<QLabel>(name, QString(), parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

}

TfrmSetFasovka::TfrmSetFasovka(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetFasovka"));
    setWindowTitle(QStringLiteral("Выбрать фасовку"));
    setModal(true);
    lblTradeName = bigLabel("lblTradeName", this, 18);
    lblFabrName = bigLabel("lblFabrName", this, 14);
    lblTradeName->setWordWrap(true);
    lblFabrName->setWordWrap(true);

    edtFasovka = ui::named<QLineEdit>("edtFasovka", this);
    edtFasovka->setAlignment(Qt::AlignRight);
    edtFasovka->setMaxLength(kMaxUnitDigits);
    // Only digits or an empty text pass, and units() reads an empty text as 0.
    edtFasovka->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtFasovka));
    edtFasovka->setContextMenuPolicy(Qt::NoContextMenu); // no paste
    edtFasovka->setAcceptDrops(false);
    QFont editFont = edtFasovka->font();
    editFont.setPixelSize(24);
    edtFasovka->setFont(editFont);
    // The dialog sees the edit's key presses in eventFilter before the edit does.
    edtFasovka->installEventFilter(this);
    lblFasovka = bigLabel("lblFasovka", this, 24);
    // The Tag is 1 until fill sets the real pack size, and packSize() reads it back.
    lblFasovka->setProperty("Tag", 1);
    lblIntegerPart = bigLabel("lblIntegerPart", this, 24);
    lblTopPart = bigLabel("lblTopPart", this, 16);
    lblDownPart = bigLabel("lblDownPart", this, 16);
    lblTopPart->setAlignment(Qt::AlignCenter);
    lblDownPart->setAlignment(Qt::AlignCenter);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);

    auto *fraction = new QVBoxLayout;
    fraction->addWidget(lblTopPart);
    fraction->addWidget(line);
    fraction->addWidget(lblDownPart);
    auto *entry = new QHBoxLayout;
    entry->addWidget(edtFasovka, 1);
    entry->addWidget(lblFasovka);
    QLabel *arrow = bigLabel(nullptr, this, 24);
    arrow->setText(QStringLiteral("=> "));
    entry->addWidget(arrow);
    entry->addWidget(lblIntegerPart);
    entry->addLayout(fraction);

    btnOk = ui::named<QPushButton>("btnOk", QStringLiteral("OK"), this);
    btnCancel = ui::named<QPushButton>("btnCancel", QStringLiteral("Отмена"), this);
    btnOk->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTradeName);
    layout->addWidget(lblFabrName);
    layout->addLayout(entry);
    layout->addLayout(buttons);

    connect(edtFasovka, &QLineEdit::textChanged, this, ui::guard([this] { edtFasovkaChange(); }));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetFasovka::fill(const QString &tradeName, const QString &fabrName, int units, int packSize)
{
    lblTradeName->setText(tradeName);
    lblFabrName->setText(fabrName);
    lblFasovka->setText(QStringLiteral("/%1").arg(packSize));
    // The pack size lives in this property, so packSize() follows whatever fill last set.
    lblFasovka->setProperty("Tag", packSize);
    lblDownPart->setText(QString::number(packSize));
    // A negative count shows as 0, since the edit could not hold a minus sign anyway.
    edtFasovka->setText(QString::number(std::max(0, units)));
    edtFasovkaChange(); // the split always follows the unit count
}

// Clamped to 1 so the split never divides by zero, even if the Tag held 0 or a non-number.
int TfrmSetFasovka::packSize() const { return std::max(1, lblFasovka->property("Tag").toInt()); }

int TfrmSetFasovka::units() const
{
    bool ok = false;
    const int n = edtFasovka->text().toInt(&ok);
    // An empty text is the only non-number the validator lets through, and it gives 0.
    return ok ? n : 0;
}

void TfrmSetFasovka::edtFasovkaChange()
{
    const PortionSplit split = splitPortion(units(), packSize());
    // The whole-pack label stays empty below one pack: 7 units of 3 show 2 and 1/3, while 2 units
    // of 3 show an empty whole part and 2/3.
    lblIntegerPart->setText(split.units >= split.packSize ? QString::number(split.wholePacks) : QString());
    lblTopPart->setText(QString::number(split.restUnits));
}

PortionSplit TfrmSetFasovka::result() const
{
    // What the labels show, an empty one counting as 0.
    PortionSplit split = splitPortion(units(), packSize());
    // These match the fresh split, because edtFasovkaChange filled both labels from the same units
    // and pack size.
    split.wholePacks = lblIntegerPart->text().toInt();
    split.restUnits = lblTopPart->text().toInt();
    return split;
}

bool TfrmSetFasovka::edtFasovkaKeyPress(const QKeyEvent &event) const
{
    // Returning true swallows the event, so the paste shortcut never reaches the edit.
    if (event.matches(QKeySequence::Paste))
        return true;
    if (event.key() == Qt::Key_Backspace)
        return false;
    const QString text = event.text();
    if (text.isEmpty() || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Escape || event.key() == Qt::Key_Tab)
        return false; // no character: moves and the dialog's own keys
    // Any other key that produces text is swallowed unless it is a single digit: a letter or '-'
    // is dropped, while '5' reaches the edit.
    return !(text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'));
}

bool TfrmSetFasovka::eventFilter(QObject *watched, QEvent *event)
{
    // Only the edit's key presses are filtered; all other events get QDialog's own handling.
    if (watched == edtFasovka && event->type() == QEvent::KeyPress)
        return edtFasovkaKeyPress(*static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

void TfrmSetFasovka::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus and selection are set after showing, so the first digit typed replaces the prefilled
    // count.
    edtFasovka->setFocus();
    edtFasovka->selectAll();
}

std::optional<PortionSplit> askPortion(QWidget *parent, const QString &tradeName, const QString &fabrName, int units, int packSize)
{
    // A pack of one unit or less has nothing to split, so no dialog is shown.
    if (packSize <= 1)
        return std::nullopt;
    TfrmSetFasovka dialog(parent);
    dialog.fill(tradeName, fabrName, units, packSize);
    // Any result other than Accepted, Esc and Cancel included, yields no split.
    if (ui::runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}
