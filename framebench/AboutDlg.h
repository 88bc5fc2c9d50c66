/*
 * Declares the about dialog, holding its generated form by pointer so only the source includes it.
 */
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class CAboutDlg;
}

namespace tavo {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

private:
    std::unique_ptr<Ui::CAboutDlg> ui;
};

} // namespace tavo
