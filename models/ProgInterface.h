#pragma once
#include <string>

namespace tavo {

// What a long operation sees of the progress window: it reports how far it has
// come and may ask whether the user pressed Cancel. The window lives above
// this layer, so the owner is an opaque handle of the toolkit.
class CProgInterface {
public:
    virtual ~CProgInterface() = default;

    virtual bool Open(void* owner) = 0;
    // True once after the user pressed Cancel.
    virtual bool IsCancelled() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetBarRange(int lower, int upper) = 0;
    virtual void SetBarStep(int step) = 0;
    // Each returns the previous position.
    virtual int SetBarPosition(int position) = 0;
    virtual int AdvanceBy(int amount) = 0;
    virtual int Advance() = 0;
};

} // namespace tavo
