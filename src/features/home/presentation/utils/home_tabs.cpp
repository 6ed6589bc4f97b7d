/*
 * Holds the shell's fixed tab list and small functions without state that map widths, ids and
 * texts.
 */
#include "features/home/presentation/utils/home_tabs.h"

namespace qv {

namespace {
constexpr int kRailFrom = 720;
constexpr int kSidebarFrom = 1200;
}  // namespace

const QList<HomeTab>& homeTabs() {
  // Built on the first call and shared afterwards, so the returned reference stays valid until the
  // program ends.
  static const QList<HomeTab> tabs = {
      {QStringLiteral("quotes"), QStringLiteral("Quotes")},   {QStringLiteral("chart"), QStringLiteral("Chart")},
      {QStringLiteral("trade"), QStringLiteral("Trade")},     {QStringLiteral("history"), QStringLiteral("History")},
      {QStringLiteral("profile"), QStringLiteral("Profile")},
  };
  return tabs;
}

HomeNavLayout homeNavLayoutFor(int width) {
  // The limits are checked in rising order and belong to the wider layout: 719 gives the bottom
  // bar, 720 the rail and 1200 the sidebar.
  if (width < kRailFrom) return HomeNavLayout::bottomBar;
  if (width < kSidebarFrom) return HomeNavLayout::rail;
  return HomeNavLayout::sidebar;
}

QString resolveHomeTabAlias(const QString& id) {
  if (id == u"market" || id == u"dashboard") return QStringLiteral("quotes");
  if (id == u"insights") return QStringLiteral("history");
  if (id == u"wallet") return QStringLiteral("profile");
  // The id is not checked against the tabs; an unknown one is turned down later, when
  // homeTabIndexOf returns -1.
  return id;
}

int homeTabIndexOf(const QList<HomeTab>& tabs, const QString& id) {
  for (int i = 0; i < tabs.size(); ++i) {
    if (tabs[i].id == id) return i;
  }
  return -1;
}

QString homeShortcutHint(int tabCount) {
  return QStringLiteral("Use Ctrl+1\u2013%1 to switch sections").arg(tabCount);
}

QString bottomBarLabel(const QString& label) {
  // Only the shown text changes; the tab's id stays "chart".
  return label == u"Chart" ? QStringLiteral("Charts") : label;
}

QString forcedLogoutMessage(const QString& reason) {
  if (reason.isEmpty()) return QStringLiteral("Your session was ended by an administrator.");
  return QStringLiteral("Session ended: ") + reason;
}

}  // namespace qv
