/*
 * Builds one axis parameter window from a variant row: the row's layout picks the form, and the
 * layout's field list is bound to the form's edits and radio groups, found by object name. Showing
 * reads each field's parameter from the drive; a radio click writes the clicked button's id as the
 * parameter value, while each edit is handed its parameter to bind itself. Only a reference to the
 * variant row is kept, so the row must outlive the window.
 */
#include "app/views/axis_param/ViewAxisParam.h"

#include "app/widgets/SlaveSelector.h"
#include "app/widgets/ValueEdit.h"
#include "models/BoardInterface.h"

#include "ui_AxisParamRelaxis.h"
#include "ui_AxisParamServo.h"
#include "ui_AxisParamStep.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

namespace tavo {

CViewAxisParam::CViewAxisParam(const XViewVariant& variant, QWidget* parent)
    : CDriveView(WindowKind::AxisParam, parent), m_variant(variant)
{
    // The form has to exist before BindFields, which finds its controls by name.
    SetUpForm();
    BindFields();
    auto* selector = findChild<CSlaveSelector*>(QStringLiteral("slaveSelector"));
    // Here the drive is chosen only with the arrows.
    selector->SetReadOnly(true);
    UseKit(selector, findChild<QPushButton*>(QStringLiteral("btnClose")));
}

QString CViewAxisParam::ViewClass() const
{
    return ViewClassOf(WindowKind::AxisParam, m_variant);
}

void CViewAxisParam::SetUpForm()
{
    // The forms' controls are found by name: the three share them.
    switch (m_variant.layout) {
    case AxisLayout::Servo: Ui::CViewAxisParam().setupUi(this); break;
    case AxisLayout::Step: Ui::CViewAxisParam2().setupUi(this); break;
    case AxisLayout::Relaxis: Ui::CViewAxisParam3().setupUi(this); break;
    }
    // Taken right after setupUi and returned as sizeHint.
    m_formSize = size();
}

void CViewAxisParam::BindFields()
{
    for (const XAxisField& f : AxisFields(m_variant.layout)) {
        const XAxisControlInfo& info = AxisControlInfo(f.control);
        // Starts with only the layout's control and parameter; either edit or radios is filled
        // below.
        XField field{f};
        if (info.edit) {
            field.edit = findChild<CValueEdit*>(QLatin1String(info.edit));
            Q_ASSERT(field.edit);
            field.edit->Bind(this, f.parameter);
            field.edit->SetDigitsOnly(info.digitsOnly);
        } else {
            field.radios = new QButtonGroup(this);
            // Ids run 0, 1, … up to the first nullptr, so a two-button group gets ids 0 and 1, and
            // the id is the value written.
            for (int value = 0; value < int(info.buttons.size()) && info.buttons[value]; ++value) {
                auto* button = findChild<QRadioButton*>(QLatin1String(info.buttons[value]));
                Q_ASSERT(button);
                field.radios->addButton(button, value);
            }
        }
        m_fields.push_back(field);
    }
    // Connected once the vector stops growing: the handlers keep an index.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].radios)
            connect(m_fields[i].radios, &QButtonGroup::idClicked, this,
                    [this, i](int value) { OnRadioClicked(m_fields[i], value); });
}

const CViewAxisParam::XField* CViewAxisParam::FindField(AxisControl control) const
{
    for (const XField& f : m_fields)
        if (f.field.control == control)
            return &f;
    return nullptr;
}

CValueEdit* CViewAxisParam::Edit(AxisControl control) const
{
    const XField* f = FindField(control);
    return f ? f->edit : nullptr;
}

QButtonGroup* CViewAxisParam::Radios(AxisControl control) const
{
    const XField* f = FindField(control);
    return f ? f->radios : nullptr;
}

QString CViewAxisParam::LoadProgressText() const
{
    return tr("Reading Parameter");
}

void CViewAxisParam::ShowDrive()
{
    for (const XField& f : m_fields)
        ShowField(f);
}

// Only fields on that parameter are redrawn; a parameter this layout lacks changes nothing.
void CViewAxisParam::ShowParameter(std::uint32_t parameter)
{
    for (const XField& f : m_fields)
        if (f.field.parameter == parameter)
            ShowField(f);
}

void CViewAxisParam::ShowField(const XField& field)
{
    const std::int32_t value = Drive()->GetParameter(field.field.parameter);
    // For radio fields the value is a button id: with EncoderMultiply, 2 checks radioMultiplyX4
    // and 3 checks nothing.
    if (field.edit) {
        field.edit->ShowValue(value);
        return;
    }
    // A value no button stands for leaves the marks as they are.
    if (QAbstractButton* button = field.radios->button(value))
        button->setChecked(true);
}

void CViewAxisParam::OnRadioClicked(const XField& field, int value)
{
    QAbstractButton* button = field.radios->button(value);
    // setChecked in ShowField does not emit idClicked, so only user clicks arrive here; the guards
    // also drop them while no drive is attached or IsUpdating is true.
    if (!Drive() || IsUpdating() || !button || !button->isChecked())
        return;
    // The drive object sends nothing when its cache holds that value already.
    SetParameter(field.field.parameter, value);
}

} // namespace tavo
