/*
 * Builds the About box from its designer form. When the running executable carries a version
 * record, the form's version label is replaced with a line built from that record and the build's
 * revision text.
 */
#include "app/shell/AboutDlg.h"

#include "app/widgets/AppIcons.h"
#include "app/shell/BuildInfo.h"
#include "platform/ProgramFolder.h"
#include "ui_AboutDlg.h"

#include <QLayout>

namespace tavo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CAboutDlg>())
{
    ui->setupUi(this);
    ui->labelIcon->setPixmap(ProgramIcon().pixmap(32, 32));
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    const QString line = VersionLine(QString::fromStdString(ProgramPath()));
    if (!line.isEmpty())
        ui->labelVersion->setText(line);
    // SetFixedSize pins the dialog to its layout's size hint: it cannot be resized by hand, and it
    // grows to fit a longer version line.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::VersionLine(const QString& executablePath)
{
    const QString version = ProductVersionOf(executablePath);
    if (version.isEmpty())
        return {};
    // The product version fills %1 and the build's revision text fills %2.
    return tr("Vima-Q GUI Version : %1 (rev.%2)").arg(version, RevisionText());
}

QString CAboutDlg::ShownVersionLine() const
{
    // Reads the label back, so the result is the form's template text when no line was set.
    return ui->labelVersion->text();
}

} // namespace tavo
