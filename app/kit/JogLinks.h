#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace tavo {

class CBoardInterface;
class CJogButton;

// Ties jog buttons to a drive: the press sends the velocity move, every end
// of the hold sends the stop. Drive windows and the teaching dialog share it
// so that a jog cannot outlive its window.
class CJogLinks : public QObject {
    Q_OBJECT
public:
    using DriveOf = std::function<CBoardInterface*()>;

    // `drive` names the drive at the moment of each press and each end.
    CJogLinks(QObject* parent, DriveOf drive);

    // Moves the drive at speed() in the direction (0 minus, 1 plus) while the
    // button is held.
    void Use(CJogButton* button, int direction, std::function<std::uint32_t()> speed);
    // Ends every running jog; each sends its stop.
    void EndAll();

private:
    DriveOf m_drive;
    QList<QPointer<CJogButton>> m_buttons;
};

} // namespace tavo
