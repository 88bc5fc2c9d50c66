#pragma once
#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tavo {

// The form (its class named so, not Ui::CDlgDiffGrid: a tavo::Ui would hide the
// other forms' ::Ui).
class Ui_CDlgDiffGrid;

// The skeleton of a dialog that lists differences with a tick per row: a
// source row, a summary, the grid, and "Write selected", "Export CSV..." and
// "Close". The dialogs fill in the columns and the rows.
class CDlgDiffGrid : public QDialog {
    Q_OBJECT
public:
    ~CDlgDiffGrid() override;

    QTableWidget* Grid() const;
    QPushButton* WriteButton() const;
    QLabel* Summary() const;

protected:
    CDlgDiffGrid(const QString& gridName, const QStringList& headers, QWidget* parent);

    QLabel* SourceLabel() const;
    QComboBox* SourceCombo() const;
    QPushButton* ExportButton() const;

private:
    std::unique_ptr<Ui_CDlgDiffGrid> ui;
};

} // namespace tavo
