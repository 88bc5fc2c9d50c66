#pragma once
#include "models/PosTableItem.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace tavo {

class CBoardInterface;
class CDriveView;

// The form (its class named so, not Ui::CDlgPosTableItem: a tavo::Ui would hide the
// other forms' ::Ui).
class Ui_CDlgPosTableItem;

// One item of a drive's position table as a form: the fields its command
// uses, every value checked while it is typed, written to the drive on
// "Save". Modeless; owned by the position table window, which also moves it
// from item to item. It acts on its view's drive and keeps no pointer of its
// own to it.
class CDlgPosTableItem : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRunningLockMs = 120;
    static constexpr int kMaxChars = 11;
    // Asks the position table window to move to an item.
    using Navigator = std::function<void(std::uint32_t portSlave, std::uint32_t item)>;

    explicit CDlgPosTableItem(CDriveView* view);
    ~CDlgPosTableItem() override;

    void SetNavigator(Navigator navigator) { m_navigator = std::move(navigator); }
    // Told after every item the editor wrote.
    void SetWritten(std::function<void(std::uint32_t item)> written) { m_written = std::move(written); }
    // Takes a copy of the view's drive's item and shows it.
    void Load(std::uint32_t item, const PosTableItem& record);
    // The drive is going: nothing is sent from here on.
    void Detach();
    void Refresh();
    void OnSave();
    void Navigate(std::uint32_t item);

    std::uint32_t ItemNumber() const { return m_item; }
    const PosTableItem& Record() const { return m_record; }
    bool IsNavigationEnabled() const { return m_navEnabled; }
    // The edit of a field by its object name ("editPosition") and whether its text is refused.
    bool IsInvalid(const QLineEdit* edit) const { return m_invalid.value(edit, false); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void accept() override;

private:
    void BuildForm();
    void CheckField(QLineEdit* edit);
    bool FieldInvalid(const QLineEdit* edit) const;
    void SetInvalid(QLineEdit* edit, bool invalid);
    void ApplyCommand();
    void ApplyCheck(QCheckBox* check, std::initializer_list<QWidget*> widgets);
    void ApplyPtOutput();
    void ApplySign();
    void ApplyNonStop();
    void ApplyRunningLock(bool force);
    void Close();
    bool IsServo() const;
    std::uint32_t Count() const;
    void Refuse(QWidget* focus);

    // The view's drive while the editor is attached to it, else null.
    CBoardInterface* Drive() const;

    QPointer<CDriveView> m_view;
    std::unique_ptr<Ui_CDlgPosTableItem> ui;
    bool m_attached = false;
    std::uint32_t m_item = 0;
    PosTableItem m_record{};
    Navigator m_navigator;
    std::function<void(std::uint32_t)> m_written;
    bool m_navEnabled = false;
    QTimer m_lockTimer;
    QHash<const QLineEdit*, bool> m_invalid;

    // The form's numbered rows and the widgets that go with a command's parts.
    QCheckBox* m_jptCheck[3] = {};
    QLineEdit* m_jpt[3] = {};
    QCheckBox* m_pt[4] = {};
    QList<QWidget*> m_pushWidgets;
    QList<QWidget*> m_pulseWidgets;
};

} // namespace tavo
