#pragma once
#include <QMessageBox>

namespace tavo {

// A question of the position table window: Yes/No with the warning icon.
inline bool AskYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

// A message with an OK button; `detail` says more where there is more.
inline void TellUser(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
                     const QString& detail = QString())
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.exec();
}

} // namespace tavo
