/*
 * Each helper polls QApplication::activeModalWidget on a 5 ms timer. The timer keeps firing inside
 * the nested event loop that a modal box runs, so the box is found and closed while the code that
 * opened it is still blocked in it.
 */
#include "support/qt/ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>

namespace tavo::test {

namespace {
constexpr int kPollMs = 5;
}

CBoxAnswerer::CBoxAnswerer()
{
    QObject::connect(&m_poll, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box that is active but not yet shown is left for a later tick.
        if (!box || !box->isVisible())
            return;
        // The three lists grow together, so one index gives a box's text, caption and informative
        // text.
        m_texts << box->text();
        m_captions << box->windowTitle();
        m_details << box->informativeText();
        if (m_onBox)
            m_onBox(*box);
        else
            box->done(QMessageBox::Ok);
    });
    m_poll.start(kPollMs);
}

void AnswerNextBox(XBoxAnswer& answer)
{
    // The timer lives on the heap and deletes itself after the first box it answers, so `answer`
    // must outlive that moment.
    auto* poll = new QTimer;
    poll->setInterval(kPollMs);
    QObject::connect(poll, &QTimer::timeout, [poll, &answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.seen = box->standardButtons();
        answer.caption = box->windowTitle();
        answer.answered = true;
        if (QAbstractButton* b = box->button(answer.press))
            b->click();
        else
            box->done(QMessageBox::Cancel);
        poll->deleteLater();
    });
    poll->start();
}

QStringList AnswerMessageBoxes(const std::function<void()>& action)
{
    QStringList texts;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&texts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
    poll.start();
    action();
    poll.stop();
    return texts;
}

} // namespace tavo::test
