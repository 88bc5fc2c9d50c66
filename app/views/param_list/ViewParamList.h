#pragma once
#include "app/kit/DriveView.h"

#include <memory>

class QKeyEvent;
class QLineEdit;
class QTableWidget;

namespace Ui {
class CViewParamList;
}

namespace tavo {

class CValueEdit;

// Every parameter of one drive in a grid: number, name, unit, range and
// default from the model's definitions, the drive's value and its text. A
// "Value" cell is edited in place and written to its own parameter when the
// edit is committed; the buttons set defaults, copy ROM into RAM, store RAM into ROM and
// save or load a parameter file.
class CViewParamList : public CDriveView {
    Q_OBJECT
public:
    enum Column { ColNo, ColName, ColUnit, ColField, ColDefault, ColValue, ColComment, ColumnCount };

    explicit CViewParamList(QWidget* parent = nullptr);
    ~CViewParamList() override;

    QString ViewClass() const override { return QStringLiteral("CViewParamList"); }

    QTableWidget* Grid() const;
    QLineEdit* FilterBox() const;
    // Whether a row passes the filter: its number, or part of its name or unit.
    static bool RowMatches(int number, const QString& name, const QString& unit, const QString& filter);
    CValueEdit* Editor() const { return m_editor; }
    // The text of "Field" for a range.
    static QString FieldText(std::int32_t minimum, std::int32_t maximum);

    // The buttons.
    void OnSetDefault();
    void OnLoadRom();
    void OnSaveRom();
    void OnLoadFile();
    void OnSaveFile();
    void OnCompare();
    void OnBackup();
    void OnRestore();
    // Restores the backup in `dir` after showing where each drive's files go.
    void RestoreFrom(const QString& dir);

protected:
    void ShowDrive() override;
    void ShowParameter(std::uint32_t parameter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    XFileFlow FileFlow() const;
    void BuildGrid();
    void SetCell(int row, int column, const QString& text);
    void ShowValue(std::uint32_t parameter);
    void OnCellClicked(int row, int column);
    void OnValueAccepted(std::int32_t value);
    void OpenEditor(int row, const QString& typed);
    void HideEditor();
    void CloseEditor(bool commit);
    bool EditorKey(QKeyEvent* key);
    bool GridKey(QKeyEvent* key);
    void NextRow(int row, int step);
    void ApplyFilter();
    // The marks of a row: not saved to ROM, and a value off its default.
    void ShowMarks(std::uint32_t parameter);
    void ShowAllMarks();

    std::unique_ptr<Ui::CViewParamList> ui;
    CValueEdit* m_editor = nullptr;
    int m_editedRow = -1;
    bool m_closingEditor = false;
};

} // namespace tavo
