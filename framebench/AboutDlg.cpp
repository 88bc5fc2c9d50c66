/*
 * Builds the about dialog from its generated form, shows the application icon at 32 pixels, and
 * closes with accept on OK.
 */
#include "framebench/AboutDlg.h"

#include "framebench/AppIcon.h"
#include "ui_AboutDlg.h"

namespace tavo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CAboutDlg>())
{
    ui->setupUi(this);
    ui->labelIcon->setPixmap(FramebenchIcon().pixmap(32, 32));
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDlg::~CAboutDlg() = default;

} // namespace tavo
