/*
 * Pairs a line edit with a "..." button that opens a file dialog in folder or file mode and writes
 * the chosen path into the edit; the edit's textChanged is passed on as the widget's own signal.
 */
#include "workplace/config/FileNameEdit.h"

#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>

TFileNameEdit::TFileNameEdit(Mode mode, QWidget *parent, QString filters, QString selectedFilter)
    : QWidget(parent), mode_(mode), edit_(new QLineEdit(this)), button_(new QToolButton(this)), filters_(std::move(filters)),
      selectedFilter_(std::move(selectedFilter))
{
    button_->setText(QStringLiteral("..."));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    connect(edit_, &QLineEdit::textChanged, this, &TFileNameEdit::textChanged);
    connect(button_, &QToolButton::clicked, this, ui::guard([this] { choose(); }));
}

void TFileNameEdit::setReadOnly(bool readOnly)
{
    // Read-only also disables the button, so the dialog cannot change the text either.
    edit_->setReadOnly(readOnly);
    button_->setEnabled(!readOnly);
}

void TFileNameEdit::choose()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgFileName"));
    // The dialog opens in the folder of the current text, or in initialDir_ when the text is
    // empty: "/data/in/a.xml" starts in "/data/in".
    const QString start = text().isEmpty() ? initialDir_ : QFileInfo(text()).absolutePath();
    dialog.setDirectory(start);
    if (mode_ == Mode::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // Filters arrive as one string split on ";;": "XML (*.xml);;All (*)" gives two entries.
        dialog.setNameFilters(filters_.split(QStringLiteral(";;")));
        if (!selectedFilter_.isEmpty())
            dialog.selectNameFilter(selectedFilter_);
    }
    // Cancelling, or a dialog with nothing selected, leaves the text as it was.
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    setText(dialog.selectedFiles().constFirst());
}
