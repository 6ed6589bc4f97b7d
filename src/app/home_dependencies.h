#pragma once

#include "features/home/presentation/pages/home_page.h"

namespace qv {

class ServiceRegistry;
class ThemeBloc;

// The home shell's collaborators from `registry`: the sign-in and profile state
// holders and the profile service, the forex session and socket when they are
// registered, the account pages the profile tab opens, and `theme`, the
// window's theme holder (the registry's makes a new one on each lookup).
HomeDependencies homeDependenciesFrom(ServiceRegistry& registry, ThemeBloc* theme = nullptr);

// The account page of another feature that the profile tab's `action` opens;
// null when the action opens no page or its feature is not registered.
QWidget* profileMenuPage(ServiceRegistry& registry, ProfileMenuAction action);

}  // namespace qv
