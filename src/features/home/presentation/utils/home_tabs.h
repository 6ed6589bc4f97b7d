#pragma once
// The rules of the home shell that need no widget: its tabs, the navigation for
// a width, tab id aliases, and the texts it shows.

#include <QList>
#include <QString>

namespace qv {

struct HomeTab {
  QString id;
  QString label;
  bool operator==(const HomeTab&) const = default;
};

// quotes, chart, trade, history, profile, in this order.
const QList<HomeTab>& homeTabs();

enum class HomeNavLayout { bottomBar, rail, sidebar };

// Bottom bar below 720, rail from 720 to 1199, sidebar from 1200.
HomeNavLayout homeNavLayoutFor(int width);

// "market" and "dashboard" mean quotes, "insights" history, "wallet" profile;
// other ids stay as they are.
QString resolveHomeTabAlias(const QString& id);

// The position of the tab with `id`, or -1.
int homeTabIndexOf(const QList<HomeTab>& tabs, const QString& id);

// "Use Ctrl+1–<count> to switch sections".
QString homeShortcutHint(int tabCount);

// The bottom bar names the chart tab "Charts".
QString bottomBarLabel(const QString& label);

// "Session ended: <reason>", or the administrator text for an empty reason.
QString forcedLogoutMessage(const QString& reason);

}  // namespace qv
