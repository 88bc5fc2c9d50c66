/*
 * Keeps the docked list of drive-command lines. AddLine appends at the bottom, deletes the oldest
 * rows so at most kMaxLines remain, and, while following the newest, asks for one deferred scroll
 * to the bottom.
 */
#include "app/shell/MessageBar.h"

#include "ui_MessageBar.h"

#include <QFontDatabase>
#include <QTimer>

namespace tavo {

CMessageBar::CMessageBar(QWidget* parent) : QDockWidget(parent), ui(std::make_unique<Ui::CMessageBar>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("messageBar"));
    ui->listMessages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

CMessageBar::~CMessageBar() = default;

void CMessageBar::AddLine(const QString& text)
{
    QListWidget* list = ui->listMessages;
    list->addItem(text);
    // takeItem only unlinks the row, so it is deleted here; with a limit of 1000, adding the
    // 1001st line drops row 0.
    while (list->count() > kMaxLines)
        delete list->takeItem(0);
    if (m_followNewest)
        ScrollToEnd();
}

void CMessageBar::ScrollToEnd()
{
    // Asynchronous, and once for a burst of lines: the view scrolls after the
    // layout caught up.
    if (m_scrollQueued)
        return;
    m_scrollQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_scrollQueued = false;
        ui->listMessages->scrollToBottom();
    });
}

int CMessageBar::LineCount() const
{
    return ui->listMessages->count();
}

QString CMessageBar::Line(int index) const
{
    QListWidgetItem* item = ui->listMessages->item(index);
    // An index outside the list finds no item and gives an empty text.
    return item ? item->text() : QString();
}

QListWidget* CMessageBar::List() const
{
    return ui->listMessages;
}

} // namespace tavo
