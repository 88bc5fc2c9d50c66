#pragma once
#include "app/kit/WindowKind.h"

#include <QString>

#include <functional>

namespace tavo {

class CChildView;

// Where each view class makes itself known, so that the main frame can open
// windows of kinds whose views it does not know. A class that is not
// registered cannot be created: its open request opens nothing.
using ViewCreator = std::function<CChildView*()>;

void RegisterViewClass(const QString& viewClass, ViewCreator creator);
void UnregisterViewClass(const QString& viewClass);
bool IsViewClassRegistered(const QString& viewClass);
// nullptr when the class is not registered or its creator fails.
CChildView* CreateView(const QString& viewClass);
// Whether windows of the kind can be opened: its first view is registered.
bool IsKindBuilt(WindowKind kind);

} // namespace tavo
