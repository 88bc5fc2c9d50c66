/*
 * Extends the simulated-line rig with helpers for the position table tests. They seed and read
 * back a simulated drive's position table and runner, open a CViewPosTable on one slave, wait
 * until it has loaded, and click or read its table. A test calls Start to add drives that are
 * switched on, then Connect, seeds items with PutItem, and then calls OpenView. OpenView returns
 * null when the window does not finish loading within 20 s. AnswerNextFileDialog and XYesToAll
 * answer the modal dialogs the window raises, so save, load and confirmation paths run without a
 * person.
 */
#pragma once
// A simulated line with drives whose position tables the tests fill, and the
// position table window opened on one of them, for the position table tests.
#include "app/views/pos_table/PosTableModel.h"
#include "app/views/pos_table/ViewPosTable.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/PosTableItem.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/qt/ModalBoxes.h"
#include "support/qt/SimRig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

namespace tavo::test {

// Every helper reaches the simulated drive through line->WithDrive. Writers check its result, and
// readers start from a default that they return unchanged if the callback does not run.
class CPosTableRig : public CSimRig {
public:
    explicit CPosTableRig(unsigned com) : CSimRig(com) {}

    // Drives (slave, model code), switched on so that the table can run.
    void Start(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> drives)
    {
        // The third field true switches each drive on. A pair such as {3, 1} becomes drive 3 of
        // model 1.
        std::vector<XDrive> on;
        for (const auto& [slave, model] : drives)
            on.push_back({slave, model, true});
        // QVERIFY in a helper returns only from the helper: the failure is recorded, but the
        // calling test carries on unless it checks for it.
        QVERIFY(AddDrives(on));
    }
    void Connect() { QVERIFY(CSimRig::Connect()); }

    void PutItem(std::uint8_t slave, std::uint16_t item, const PosTableItem& record)
    {
        // The record goes to the simulated drive in its byte form, as the drive would hold it.
        // std::copy assumes sim::PosRecord has room for every byte of PosTableItem::Bytes.
        const PosTableItem::Bytes bytes = record.ToBytes();
        sim::PosRecord r;
        std::copy(bytes.begin(), bytes.end(), r.begin());
        // Writes through Write, so the item lands where Read finds it, not where SimRomItem looks
        // through ReadRom.
        QVERIFY(line->WithDrive(slave, [&](sim::CSimDrive& d) { d.PosTable().Write(item, r); }));
    }
    PosTableItem SimItem(std::uint8_t slave, std::uint16_t item)
    {
        // An erased item is what comes back for a slave the line does not reach.
        PosTableItem record = PosTableItem::Erased();
        line->WithDrive(slave, [&](sim::CSimDrive& d) { record = PosTableItem::FromBytes(d.PosTable().Read(item).data()); });
        return record;
    }
    PosTableItem SimRomItem(std::uint8_t slave, std::uint16_t item)
    {
        PosTableItem record = PosTableItem::Erased();
        line->WithDrive(
            slave, [&](sim::CSimDrive& d) { record = PosTableItem::FromBytes(d.PosTable().ReadRom(item).data()); });
        return record;
    }
    bool SimHolds(std::uint8_t slave, std::uint16_t item)
    {
        bool holds = false;
        // Stays false for a slave the line does not reach.
        line->WithDrive(slave, [&](sim::CSimDrive& d) { holds = d.PosTable().HoldsData(item); });
        return holds;
    }
    bool SimRunning(std::uint8_t slave)
    {
        // Starts true, so a slave whose callback does not run reports running, and a wait until it
        // stops keeps waiting instead of passing.
        bool running = true;
        // & binds tighter than ||: the drive counts as running while its runner runs or while the
        // Motioning bit of its axis status is set.
        line->WithDrive(slave, [&](sim::CSimDrive& d) { running = d.Runner().Running() || d.AxisStatus() & sim::axis::Motioning; });
        return running;
    }
    std::vector<std::uint16_t> SimHistory(std::uint8_t slave)
    {
        std::vector<std::uint16_t> history;
        // A copy taken inside WithDrive, so the test can read it after the callback returns.
        line->WithDrive(slave, [&](sim::CSimDrive& d) { history = d.Runner().History(); });
        return history;
    }

    // The window on the slave with its table and parameters loaded.
    std::unique_ptr<CViewPosTable> OpenView(std::uint8_t slave)
    {
        auto view = std::make_unique<CViewPosTable>();
        // A fixed size and a shown window give visualRect a real on-screen place for ClickRow's
        // mouse clicks.
        view->resize(1000, 600);
        view->show();
        // The rig's port number is narrowed to 8 bits and packed with the slave by MakePortSlave.
        view->OpenDrive(MakePortSlave(static_cast<std::uint8_t>(Com()), slave));
        if (!WaitLoaded(*view, slave))
            return nullptr;
        return view;
    }
    static bool WaitLoaded(CViewPosTable& view, std::uint8_t slave)
    {
        return QTest::qWaitFor(
            [&] {
                // All five must hold in the same poll: a drive of this slave, no load in progress,
                // the position table cached, and the list enabled. Otherwise the wait goes on for
                // up to 20 s.
                return view.Drive() && view.Drive()->GetSlaveNo() == slave && !view.IsLoading() &&
                       view.Drive()->IsLoaded(DriveCache::PosTable) && view.List()->isEnabled();
            },
            20000);
    }
    static QString Cell(const CViewPosTable& view, int row, int column)
    {
        // Display text of the model cell. A row or column outside the model gives an empty string,
        // because the index is invalid.
        return view.Model()->index(row, column).data().toString();
    }
    static void ClickRow(CViewPosTable& view, int row)
    {
        QTableView* list = view.List();
        // Scrolled first so that the cell's visualRect lies inside the viewport before the click.
        list->scrollTo(view.Model()->index(row, 0));
        // Clicks the centre of column 1 of the row, with no modifiers.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(view.Model()->index(row, 1)).center());
    }

    // An item of the given command with every field set to something.
    static PosTableItem Item(std::uint16_t command, std::int32_t position)
    {
        // Starts from an erased item, so any field not set below keeps its erased value.
        PosTableItem r = PosTableItem::Erased();
        r.command = command;
        r.position = position;
        r.lowSpeed = 1000;
        r.highSpeed = 20000;
        r.accelTime = 100;
        r.decelTime = 100;
        r.waitTime = 0;
        r.continuous = 0;
        r.loopCount = 0;
        r.ptSet = 0;
        r.checkInpos = 0;
        r.triggerPos = 0;
        r.triggerTime = 0;
        r.pushRatio = 50;
        r.pushSpeed = 1000;
        r.pushPosition = 0;
        r.pushMode = 0;
        return r;
    }
};

// Answers the next file dialog with `path`.
inline void AnswerNextFileDialog(const QString& path)
{
    // Polls every 5 ms. A file dialog runs its own modal event loop, and this timer still fires
    // inside that loop, so it can answer the dialog the code under test has just opened.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Only a visible QFileDialog that is the active modal widget is answered. Any other poll
        // returns and waits for the next tick.
        if (!dialog || !dialog->isVisible())
            return;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        // The timer has no parent and deletes itself once it has answered one dialog, so each call
        // answers exactly one.
        poll->deleteLater();
    });
    poll->start();
}

// Answers every question with Yes and every message with OK, writing down texts and captions.
struct XYesToAll {
    XYesToAll()
    {
        boxes.m_onBox = [](QMessageBox& box) {
            // A box with a Yes button is answered by clicking it. Any other box is closed with
            // QMessageBox::Ok as its result.
            if (QAbstractButton* yes = box.button(QMessageBox::Yes))
                yes->click();
            else
                box.done(QMessageBox::Ok);
        };
    }
    CBoxAnswerer boxes;
};

} // namespace tavo::test
