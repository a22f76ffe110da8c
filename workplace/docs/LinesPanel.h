#pragma once
#include <QObject>

class QSplitter;
class QTabWidget;
class QWidget;

// The collapsible bottom panel "Данные о товарах" under a document list. It starts
// collapsed to its tab; a left-button release on it expands it to the remembered
// height (the splitter's Tag) and shows the close button, which collapses it again.
// Dragging the splitter never takes it below its tab; while it is taller than its
// tab, its height is the remembered height.
class LinesPanel final : public QObject
{
    Q_OBJECT
public:
    LinesPanel(QSplitter *splitter, QTabWidget *panel, QWidget *lines);

    int rememberedHeight() const;
    void setRememberedHeight(int height);
    void collapse();
    void expand();
    bool isCollapsed() const { return collapsed_; }
    int collapsedHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void splitterMoved();
    void setCloseShown(bool shown);
    void setPanelHeight(int height);

    QSplitter *splitter_;
    QTabWidget *panel_;
    QWidget *lines_;
    bool collapsed_ = true;
};
