#include "app/kit/JogLinks.h"

#include "app/widgets/JogButton.h"
#include "models/BoardInterface.h"

namespace tavo {

CJogLinks::CJogLinks(QObject* parent, DriveOf drive) : QObject(parent), m_drive(std::move(drive))
{}

void CJogLinks::Use(CJogButton* button, int direction, std::function<std::uint32_t()> speed)
{
    m_buttons.append(button);
    connect(button, &CJogButton::JogStarted, this, [this, direction, speed = std::move(speed)] {
        if (CBoardInterface* drive = m_drive())
            drive->MoveVelocity(speed(), direction);
    });
    // The owner may be half gone when its jog ends: only the drive getter here.
    connect(button, &CJogButton::JogEnded, this, [this] {
        if (CBoardInterface* drive = m_drive())
            drive->MoveStop(false);
    });
}

void CJogLinks::EndAll()
{
    for (const QPointer<CJogButton>& button : std::as_const(m_buttons))
        if (button)
            button->EndJog();
}

} // namespace tavo
