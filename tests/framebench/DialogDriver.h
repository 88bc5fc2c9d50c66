/*
 * Gives the framebench tests a user's view of the frame test dialog. HexList and BytesOf convert
 * byte vectors to and from space-separated two-digit hex, which is how the tests write and compare
 * frames. CDialogDriver owns one CFrameTestDlg and shows and activates it on construction; tests
 * wait for Exposed before driving it. Widgets are looked up by object name, buttons are clicked
 * through AnswerMessageBoxes so the texts of any boxes come back, and the send view, received grid
 * and value labels are read as text.
 */
#pragma once
#include "framebench/FrameTestDlg.h"
#include "support/qt/ModalBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavo::test {

// "AA CC 01" for the bytes 0xAA 0xCC 0x01.
inline QString HexList(const std::vector<std::uint8_t>& bytes)
{
    QStringList parts;
    for (std::uint8_t b : bytes)
        parts << QString::asprintf("%02X", b);
    return parts.join(QLatin1Char(' '));
}

// Reverses HexList: it splits on spaces and skips empty parts, so "" gives no bytes, then parses
// each part as base 16. A part that fails to parse becomes 0, and a value above 0xFF keeps only
// its low byte.
inline std::vector<std::uint8_t> BytesOf(const QString& hexList)
{
    std::vector<std::uint8_t> bytes;
    for (const QString& part : hexList.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes.push_back(static_cast<std::uint8_t>(part.toUInt(nullptr, 16)));
    return bytes;
}

// The dialog as a user sees it: widgets found by name, clicked and typed into.
class CDialogDriver {
public:
    // Showing and activating the dialog here lets key clicks and focus checks reach it. Callers
    // still wait for Exposed before clicking.
    CDialogDriver()
    {
        m_dlg.show();
        QApplication::setActiveWindow(&m_dlg);
    }

    bool Exposed() { return QTest::qWaitForWindowExposed(&m_dlg); }
    CFrameTestDlg& Dlg() { return m_dlg; }

    // Returns null when no child has this name and type. Click and Type check for null; SendView,
    // Cell and Value do not.
    template <typename T = QWidget>
    T* Widget(const char* name)
    {
        return m_dlg.findChild<T*>(QString::fromLatin1(name));
    }

    // Clicks a button and returns the texts of the message boxes it opened.
    QStringList Click(const char* button)
    {
        auto* b = Widget<QPushButton>(button);
        if (!b)
            return {QStringLiteral("no button %1").arg(QLatin1String(button))};
        return AnswerMessageBoxes([b] { QTest::mouseClick(b, Qt::LeftButton); });
    }

    void Type(const char* edit, const QString& text)
    {
        auto* e = Widget<QLineEdit>(edit);
        if (!e)
            return;
        // Clearing first makes the typed text replace the old contents instead of being inserted
        // at the cursor.
        e->clear();
        QTest::keyClicks(e, text);
    }

    QString SendView() { return Widget<QPlainTextEdit>("editSend")->toPlainText(); }

    QString Cell(int row, int column)
    {
        auto* grid = Widget<QTableWidget>("gridRecv");
        QTableWidgetItem* item = grid->item(row, column);
        // A cell that never got an item reads as an empty string.
        return item ? item->text() : QString();
    }

    void ClickCell(int row, int column)
    {
        auto* grid = Widget<QTableWidget>("gridRecv");
        // visualRect is in viewport coordinates, so the click is sent to the viewport at the
        // cell's centre.
        const QRect rect = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QString Value(const char* label) { return Widget<QLabel>(label)->text(); }

private:
    CFrameTestDlg m_dlg;
};

} // namespace tavo::test
