#pragma once
#include <QDialog>

#include <memory>

namespace Ui {
class CAboutDlg;
}

namespace tavo {

// The About box; its version line comes from the program's own version
// record.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // "Vima-Q GUI Version : 1.2.3.4 (rev.935)" for an executable with a
    // version record; empty for one without (the box keeps its template).
    static QString VersionLine(const QString& executablePath);
    QString ShownVersionLine() const;

private:
    std::unique_ptr<Ui::CAboutDlg> ui;
};

} // namespace tavo
