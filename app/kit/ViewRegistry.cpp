/*
 * Keeps a function-local static hash from view class name to creator. Registering a name again
 * replaces its creator, and CreateView gives null for an unknown name or an empty creator.
 */
#include "app/kit/ViewRegistry.h"

#include "app/kit/ChildView.h"

#include <QHash>

namespace tavo {

namespace {
QHash<QString, ViewCreator>& Registry()
{
    static QHash<QString, ViewCreator> registry;
    return registry;
}
} // namespace

void RegisterViewClass(const QString& viewClass, ViewCreator creator)
{
    Registry().insert(viewClass, std::move(creator));
}

void UnregisterViewClass(const QString& viewClass)
{
    Registry().remove(viewClass);
}

bool IsViewClassRegistered(const QString& viewClass)
{
    return Registry().contains(viewClass);
}

CChildView* CreateView(const QString& viewClass)
{
    auto it = Registry().constFind(viewClass);
    // An empty std::function would throw when called, so it counts as not registered.
    if (it == Registry().constEnd() || !*it)
        return nullptr;
    return (*it)();
}

bool IsKindBuilt(WindowKind kind)
{
    return IsViewClassRegistered(QString::fromLatin1(KindInfo(kind).baseView));
}

} // namespace tavo
