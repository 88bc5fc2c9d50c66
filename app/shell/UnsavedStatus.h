#pragma once
#include <QLabel>

namespace tavo {

class CChangeWatch;
class CCommMaster;

// The status bar's pane that counts the drives holding changes that are not
// saved to ROM; hidden while there are none.
class CUnsavedStatus : public QLabel {
    Q_OBJECT
public:
    CUnsavedStatus(CCommMaster& master, QWidget* parent);

    static int CountDrives(CCommMaster& master);
    // A value that moves whenever a drive's marks move.
    static quint64 Signature(CCommMaster& master);
    void Refresh();

private:
    CCommMaster& m_master;
    CChangeWatch* m_watch = nullptr;
};

} // namespace tavo
