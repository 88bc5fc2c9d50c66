#pragma once
#include <memory>

class QApplication;

namespace tavo {

class CMainFrame;

// The application object: the program's language, the main frame, shown
// maximized. No command line is processed beyond the toolkit's own.
class CBusdeskApp {
public:
    CBusdeskApp();
    ~CBusdeskApp();

    bool InitInstance(QApplication& app);
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }

private:
    std::unique_ptr<CMainFrame> m_mainFrame;
};

// Installs the program's texts in the language of the default locale;
// false when the program speaks English there.
bool InstallTavoMotionTranslator(QApplication& app);

} // namespace tavo
