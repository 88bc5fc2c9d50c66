/*
 * Reads a Qt .ts translation file once and turns each English source line that its translation
 * changed into an anchored regular expression. Find then walks a widget tree and FindInText splits
 * a loose string. Both strip markup and accelerators with Plain before IsEnglish checks the line
 * against every pattern.
 */
#pragma once
// Finds English texts left on screen in a translated program: every visible
// text of a window is held against the English lines of the program's
// translation file whose translation differs from them.
#include "app/widgets/DefinitionText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>
#include <QXmlStreamReader>

namespace tavo::test {

class CUntranslatedTexts {
public:
    explicit CUntranslatedTexts(const QString& tsPath)
    {
        QFile file(tsPath);
        // A file that cannot be opened leaves no patterns, so EntryCount is 0 and every search
        // returns an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return;
        QXmlStreamReader xml(&file);
        QString source;
        while (!xml.atEnd()) {
            // The call returns false on reaching an end element, and the loop just keeps reading
            // until the document ends.
            if (!xml.readNextStartElement())
                continue;
            if (xml.name() == QLatin1String("source")) {
                // The source is held until the next translation element, which is paired with it.
                // A translation before any source gets an empty one, which AddEntry skips because
                // it has no letters.
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                AddEntry(source, xml.readElementText());
                // Counts translation elements, including those whose lines add no pattern.
                ++m_entries;
            }
        }
    }

    int EntryCount() const { return m_entries; }

    // The lines of `text` that are still English (a text not in a widget:
    // a progress line, a box's detail).
    QStringList FindInText(const QString& text) const
    {
        QStringList found;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (IsEnglish(Plain(line)))
                found << Plain(line);
        return found;
    }

    // "what: text" for each text of `root` (and its visible children, menus,
    // lists and headers) that is still English. Texts of the drive's
    // definition files (marked widgets, the cells of marked views) are data.
    QStringList Find(QWidget* root) const
    {
        QStringList found;
        auto check = [&](const QString& where, const QString& text) {
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                const QString plain = Plain(line);
                if (IsEnglish(plain))
                    found << where + QStringLiteral(": ") + plain;
            }
        };
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* w : widgets) {
            // Hidden widgets are skipped, but menus are checked anyway: a popup menu is hidden
            // until it is opened, and its actions would otherwise never be seen.
            if (w != root && !w->isVisibleTo(root) && !qobject_cast<QMenu*>(w))
                continue;
            const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
            // Titles are checked only for windows, MDI subwindows and dock widgets.
            if (w->isWindow() || w->inherits("QMdiSubWindow") || w->inherits("QDockWidget"))
                check(name + QStringLiteral(" title"), w->windowTitle());
            check(name + QStringLiteral(" tooltip"), w->toolTip());
            // Marked widgets still have their tooltip, group title, placeholder, tabs and view
            // headers checked. Only their label, button text, combo items and view cells are
            // passed over.
            const bool definitionText = IsDefinitionText(w);
            if (auto* label = qobject_cast<QLabel*>(w); label && !definitionText)
                check(name, label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w); button && !definitionText)
                check(name, button->text());
            if (auto* group = qobject_cast<QGroupBox*>(w))
                check(name, group->title());
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                check(name, edit->placeholderText());
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && !definitionText)
                for (int i = 0; i < combo->count(); ++i)
                    check(name, combo->itemText(i));
            if (auto* tabs = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    check(name, tabs->tabText(i));
            if (auto* box = qobject_cast<QMessageBox*>(w))
                check(name + QStringLiteral(" informative"), box->informativeText());
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
                const QAbstractItemModel* model = view->model();
                for (int c = 0; c < model->columnCount(); ++c)
                    check(name + QStringLiteral(" header"), model->headerData(c, Qt::Horizontal).toString());
                // A header's model is its view's: the cells are checked there.
                const bool cellsAreData = definitionText || qobject_cast<QHeaderView*>(w) != nullptr;
                for (int r = 0; !cellsAreData && r < model->rowCount(); ++r)
                    for (int c = 0; c < model->columnCount(); ++c)
                        check(name + QStringLiteral(" cell"), model->index(r, c).data().toString());
            }
            if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w) || qobject_cast<QToolBar*>(w))
                for (QAction* action : w->actions()) {
                    check(name + QStringLiteral(" action"), action->text());
                    check(name + QStringLiteral(" action tip"), action->statusTip());
                }
        }
        // The same "what: text" found in several widgets of one class and name is reported once.
        found.removeDuplicates();
        return found;
    }

private:
    // Removes everything between angle brackets and each ampersand followed by a non-space, then
    // trims. For example, "<b>&Save</b> " becomes "Save", while "A & B" keeps its ampersand.
    static QString Plain(QString text)
    {
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        text.remove(QRegularExpression(QStringLiteral("&(?=\\S)")));
        return text.trimmed();
    }

    void AddEntry(const QString& source, const QString& translation)
    {
        const QStringList kept = translation.split(QLatin1Char('\n'));
        for (const QString& line : source.split(QLatin1Char('\n'))) {
            const QString plain = Plain(line);
            // Lines the translation keeps as they are (names, numbers) are no fault.
            if (!plain.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))) || kept.contains(line))
                continue;
            QString pattern = QRegularExpression::escape(plain);
            pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".*"));
            // The pattern is anchored, so a screen line counts only when it matches a whole source
            // line, not part of one.
            m_patterns << QRegularExpression(QRegularExpression::anchoredPattern(pattern));
        }
    }

    bool IsEnglish(const QString& text) const
    {
        // A line that Plain leaves empty, such as bare markup, is never reported.
        if (text.isEmpty())
            return false;
        for (const QRegularExpression& p : m_patterns)
            if (p.match(text).hasMatch())
                return true;
        return false;
    }

    QList<QRegularExpression> m_patterns;
    int m_entries = 0;
};

} // namespace tavo::test
