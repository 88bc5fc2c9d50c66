#pragma once
#include "app/kit/DriveView.h"
#include "app/kit/ViewVariants.h"
#include "app/views/axis_param/AxisLayouts.h"

#include <vector>

class QButtonGroup;

namespace tavo {

class CValueEdit;

// The axis parameter window of one model: CViewAxisParam and its variants
// CViewAxisParam2 .. CViewAxisParam10 are this class on their variant row,
// with the form and the parameters of the row's layout.
class CViewAxisParam : public CDriveView {
    Q_OBJECT
public:
    explicit CViewAxisParam(const XViewVariant& variant, QWidget* parent = nullptr);

    QString ViewClass() const override;
    QSize sizeHint() const override { return m_formSize; }
    const XViewVariant& Variant() const { return m_variant; }

    // The control of a setting in this form; nullptr where the layout has none.
    CValueEdit* Edit(AxisControl control) const;
    QButtonGroup* Radios(AxisControl control) const;

protected:
    void ShowDrive() override;
    void ShowParameter(std::uint32_t parameter) override;
    QString LoadProgressText() const override;

private:
    struct XField {
        XAxisField field;
        CValueEdit* edit = nullptr;
        QButtonGroup* radios = nullptr;
    };

    void SetUpForm();
    void BindFields();
    void ShowField(const XField& field);
    void OnRadioClicked(const XField& field, int value);
    const XField* FindField(AxisControl control) const;

    const XViewVariant& m_variant;
    QSize m_formSize;
    std::vector<XField> m_fields;
};

} // namespace tavo
