/*
 * Draws named icons by putting a colour into SVG fragments and rendering them with Qt's SVG
 * renderer. A name is looked up in one constant table, its colour placeholders are replaced, the
 * fragment is wrapped in an svg element, and that text is parsed and painted into the caller's
 * box. paint() does this work for any painter; pixmap() runs it on a transparent bitmap, and
 * icon() calls pixmap() at two densities. The table is the only shared state and does not change
 * once built, so the calls need no particular order.
 */
#include "core/widgets/qv_icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace qv {

namespace {

// 24 x 24 line icons; "C" stands for the colour.
const QHash<QString, QString>& sources() {
  // Built on the first call and kept until the program ends. If two entries had the same name, the
  // later would win. Within a fragment, later elements lie over earlier ones, which puts the white
  // tick of check_circle_filled on top of its disc. SVG fills a shape black unless told otherwise,
  // so bent and curved strokes carry fill="none"; a straight line encloses no area and can leave
  // it out. Strokes lie half on each side of their path: a circle of radius 9 and width 2 reaches
  // from 2 to 22, inside the 24 units.
  static const QHash<QString, QString> icons =
      {
          {"add", R"(<path d="M12 5v14M5 12h14" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/>)"},
          {"close",
           R"(<path d="M6 6l12 12M18 6L6 18" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/>)"},
          {"check",
           R"(<path d="M5 12.5l4.5 4.5L19 7.5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"check_circle",
           R"(<circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M8 12.5l3 3 5-6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"info",
           R"(<circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M12 11v5.5" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="7.8" r="1.25" fill="C"/>)"},
          {"warning",
           R"(<path d="M12 3.5L21.5 20h-19z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><path d="M12 9.5v5" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="17.3" r="1.2" fill="C"/>)"},
          {"error_outline",
           R"(<circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M12 7.5v5.5" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="16.4" r="1.25" fill="C"/>)"},
          {"cloud_off",
           R"(<path d="M7 18.5h10.2a3.8 3.8 0 0 0 .8-7.5A6 6 0 0 0 7.1 9.6 4.5 4.5 0 0 0 7 18.5z" stroke="C" stroke-width="1.8" stroke-linejoin="round" fill="none"/><path d="M4 4l16 16" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"},
          {"inbox",
           R"(<path d="M4 13l2.5-8h11L20 13v6H4z M4 13h4.5l1.2 2.5h4.6l1.2-2.5H20" stroke="C" stroke-width="1.8" stroke-linejoin="round" fill="none"/>)"},
          {"newspaper",
           R"(<path d="M4 5h13v13a2 2 0 0 0 2 2H6a2 2 0 0 1-2-2z M17 9h3v9a2 2 0 0 1-4 0" stroke="C" stroke-width="1.8" stroke-linejoin="round" fill="none"/><path d="M7 9h7M7 12.5h7M7 16h4" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
          {"bookmark",
           R"(<path d="M6.5 3.5h11v17l-5.5-4-5.5 4z" fill="C" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"},
          {"bookmark_border",
           R"(<path d="M6.5 3.5h11v17l-5.5-4-5.5 4z" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/>)"},
          {"broken_image",
           R"(<path d="M4 4h16v8l-3-2.5-3 3-3-3-3 3-4-3z M4 15.5l4 3 3-3 3 3 3-3 3 2.5V20H4z" stroke="C" stroke-width="1.6" stroke-linejoin="round" fill="none"/>)"},
          {"public",
           R"(<circle cx="12" cy="12" r="8.5" stroke="C" stroke-width="1.8" fill="none"/><path d="M3.5 12h17M12 3.5c-3 3.2-3 13.8 0 17M12 3.5c3 3.2 3 13.8 0 17" stroke="C" stroke-width="1.5" fill="none"/>)"},
          {"schedule",
           R"(<circle cx="12" cy="12" r="8.5" stroke="C" stroke-width="1.8" fill="none"/><path d="M12 7v5.2l3.4 2" stroke="C" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"arrow_back",
           R"(<path d="M20 12H5M11 5.5L4.5 12l6.5 6.5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"search",
           R"(<circle cx="10.5" cy="10.5" r="6" stroke="C" stroke-width="2" fill="none"/><path d="M15 15l5 5" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
          {"swap_vert",
           R"(<path d="M8 19V5M4.5 8.5L8 5l3.5 3.5M16 5v14M12.5 15.5L16 19l3.5-3.5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"candlestick",
           R"(<path d="M8 3v3M8 17v4M16 3v5M16 15v6" stroke="C" stroke-width="2" stroke-linecap="round"/><rect x="5" y="6" width="6" height="11" rx="1.2" fill="C"/><rect x="13" y="8" width="6" height="7" rx="1.2" fill="C"/>)"},
          {"candlestick_outlined",
           R"(<path d="M8 3v3M8 17v4M16 3v5M16 15v6" stroke="C" stroke-width="2" stroke-linecap="round"/><rect x="6" y="7" width="4" height="9" rx="1" stroke="C" stroke-width="2" fill="none"/><rect x="14" y="9" width="4" height="5" rx="1" stroke="C" stroke-width="2" fill="none"/>)"},
          {"timeline",
           R"(<path d="M4 17l5-6 5 3 6-8" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/><circle cx="4" cy="17" r="2" fill="C"/><circle cx="9" cy="11" r="2" fill="C"/><circle cx="14" cy="14" r="2" fill="C"/><circle cx="20" cy="6" r="2" fill="C"/>)"},
          {"history",
           R"(<path d="M4.5 12a8 8 0 1 0 2.3-5.6" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/><path d="M4 4v4h4" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/><path d="M12.5 8v4.5l3 2" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"person", R"(<circle cx="12" cy="8" r="4" fill="C"/><path d="M4 20c0-4 3.6-6 8-6s8 2 8 6z" fill="C"/>)"},
          {"person_outline",
           R"(<circle cx="12" cy="8" r="3.5" stroke="C" stroke-width="2" fill="none"/><path d="M4.5 20c0-3.6 3.4-5.5 7.5-5.5s7.5 1.9 7.5 5.5" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/>)"},
          {"more_horiz",
           R"(<circle cx="5.5" cy="12" r="1.8" fill="C"/><circle cx="12" cy="12" r="1.8" fill="C"/><circle cx="18.5" cy="12" r="1.8" fill="C"/>)"},
          {"sync",
           R"(<path d="M19 12a7 7 0 0 1-12.2 4.7M5 12a7 7 0 0 1 12.2-4.7" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/><path d="M17.5 3.5v4h-4M6.5 20.5v-4h4" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"edit",
           R"(<path d="M4 20h4L19 9l-4-4L4 16z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><path d="M13 7l4 4" stroke="C" stroke-width="2"/>)"},
          {"remove_circle",
           R"(<path fill-rule="evenodd" d="M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18z M7 11h10v2H7z" fill="C"/>)"},
          {"add_circle_outline",
           R"(<circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M12 8v8M8 12h8" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
          {"note_add",
           R"(<path d="M6 3h8l5 5v13H6z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><path d="M14 3v5h5" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><path d="M12.5 11v7M9 14.5h7" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
          {"functions",
           R"(<path d="M18 5H7l6 7-6 7h11" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"tune",
           R"(<path d="M4 7h9M17 7h3M4 17h3M11 17h9M15 4.5v5M9 14.5v5" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/>)"},
          {"filter_none",
           R"(<rect x="8" y="4" width="12" height="12" rx="1.5" stroke="C" stroke-width="2" fill="none"/><path d="M4 8v10.5A1.5 1.5 0 0 0 5.5 20H16" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/>)"},
          {"cancel",
           R"(<circle cx="12" cy="12" r="9" fill="C"/><path d="M9 9l6 6M15 9l-6 6" stroke="white" stroke-width="1.8" stroke-linecap="round"/>)"},
          {"arrow_drop_down", R"(<path d="M7 10l5 5 5-5z" fill="C"/>)"},
          {"check_circle_filled",
           R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M7.5 12.5l3 3 6-6.5" stroke="#ffffff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"add_circle",
           R"(<circle cx="12" cy="12" r="9" stroke="C" stroke-width="2" fill="none"/><path d="M12 8v8M8 12h8" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
          {"north_east",
           R"(<path d="M7 17L17 7M9 7h8v8" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"calendar_today",
           R"(<rect x="4" y="5.5" width="16" height="14.5" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M4 10h16M8.5 3.5v4M15.5 3.5v4" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"},
          {"photo_library",
           R"(<rect x="7" y="3.5" width="13.5" height="13.5" rx="1.8" stroke="C" stroke-width="1.8" fill="none"/><path d="M3.5 7.5v11a2 2 0 0 0 2 2h11" stroke="C" stroke-width="1.8" stroke-linecap="round" fill="none"/><path d="M9 14.5l3-3.5 2.2 2.4 1.6-1.6 2.7 2.7" stroke="C" stroke-width="1.6" stroke-linejoin="round" fill="none"/>)"},
          {"refresh",
           R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/><path d="M19.5 4.5v4.5H15" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"lock",
           R"(<rect x="5" y="10.5" width="14" height="10" rx="2" fill="C"/><path d="M8 10.5V8a4 4 0 0 1 8 0v2.5" stroke="C" stroke-width="2" fill="none"/>)"},
          {"credit_card",
           R"(<rect x="3" y="5.5" width="18" height="13" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M3 10h18" stroke="C" stroke-width="2.4"/><path d="M6.5 15h4" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"},
          {"phone_transfer",
           R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M10.5 18.5h3" stroke="C" stroke-width="1.6" stroke-linecap="round"/><path d="M12.6 6.5L10 11.5h3.5L11 16" stroke="C" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"crypto_coin",
           R"(<circle cx="12" cy="12" r="9" stroke="C" stroke-width="1.8" fill="none"/><path d="M9.5 7.5v9M9.5 7.5h3.3a2.1 2.1 0 0 1 0 4.2H9.5M9.5 11.7h3.8a2.4 2.4 0 0 1 0 4.8H9.5M11 6v1.5M11 16.5V18" stroke="C" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"backup",
           R"(<path d="M7 18.5h10.2a3.8 3.8 0 0 0 .8-7.5A6 6 0 0 0 7.1 9.6 4.5 4.5 0 0 0 7 18.5z" stroke="C" stroke-width="1.8" stroke-linejoin="round" fill="none"/><path d="M12 16v-5.5M9.5 13l2.5-2.5 2.5 2.5" stroke="C" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"chevron_right",
           R"(<path d="M9.5 5.5L16 12l-6.5 6.5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"copy",
           R"(<rect x="8.5" y="8.5" width="11" height="12" rx="1.8" stroke="C" stroke-width="2" fill="none"/><path d="M15.5 5.5V5a1.5 1.5 0 0 0-1.5-1.5H6A1.5 1.5 0 0 0 4.5 5v10A1.5 1.5 0 0 0 6 16.5h.5" stroke="C" stroke-width="2" fill="none"/>)"},
          {"download",
           R"(<path d="M12 4v11M7.5 10.5L12 15l4.5-4.5M5 19.5h14" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"mail",
           R"(<rect x="3" y="5.5" width="18" height="13" rx="2" stroke="C" stroke-width="2" fill="none"/><path d="M3.5 7l8.5 6 8.5-6" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/>)"},
          {"notifications",
           R"(<path d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 1.5h-15z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><path d="M10 20.5h4" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
          {"shield",
           R"(<path d="M12 2.8l7.5 3v5.6c0 4.6-3.1 8.4-7.5 9.8-4.4-1.4-7.5-5.2-7.5-9.8V5.8z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><path d="M8.5 12l2.5 2.5 4.5-5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"smartphone",
           R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2" stroke="C" stroke-width="2" fill="none"/><path d="M10.5 18h3" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
          {"sms",
           R"(<path d="M4 5h16v11H9l-5 4z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><circle cx="8.5" cy="10.5" r="1.2" fill="C"/><circle cx="12" cy="10.5" r="1.2" fill="C"/><circle cx="15.5" cy="10.5" r="1.2" fill="C"/>)"},
          {"lock_outline",
           R"(<rect x="5" y="10.5" width="14" height="10" rx="2" stroke="C" stroke-width="2" fill="none"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3" stroke="C" stroke-width="2" fill="none"/><circle cx="12" cy="15.5" r="1.5" fill="C"/>)"},
          {"account_balance_wallet",
           R"(<path d="M4 7.5A2.5 2.5 0 0 1 6.5 5H18v3" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><rect x="4" y="8" width="16" height="11.5" rx="2" stroke="C" stroke-width="2" fill="none"/><path d="M20 11.5h-4a2 2 0 0 0 0 4h4" stroke="C" stroke-width="2" fill="none"/><circle cx="16.2" cy="13.5" r="1" fill="C"/>)"},
          {"phonelink_lock",
           R"(<rect x="3.5" y="2.5" width="10" height="19" rx="2" stroke="C" stroke-width="2" fill="none"/><path d="M7.5 18h2" stroke="C" stroke-width="2" stroke-linecap="round"/><rect x="14.5" y="11" width="7" height="6" rx="1" fill="C"/><path d="M16 11V9.5a2 2 0 0 1 4 0V11" stroke="C" stroke-width="1.6" fill="none"/>)"},
          {"dark_mode",
           R"(<path d="M19.5 14.5A8 8 0 0 1 9.5 4.5a8 8 0 1 0 10 10z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/>)"},
          {"light_mode",
           R"(<circle cx="12" cy="12" r="4" stroke="C" stroke-width="2" fill="none"/><path d="M12 2.5v2.5M12 19v2.5M2.5 12H5M19 12h2.5M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
          {"support_agent",
           R"(<path d="M5 13v-2a7 7 0 0 1 14 0v2" stroke="C" stroke-width="2" fill="none"/><rect x="3.5" y="12" width="3.5" height="5.5" rx="1.2" fill="C"/><rect x="17" y="12" width="3.5" height="5.5" rx="1.2" fill="C"/><path d="M18.8 17.5c0 2-2 3-5 3h-1.3" stroke="C" stroke-width="1.8" stroke-linecap="round" fill="none"/><circle cx="12" cy="11" r="2.5" stroke="C" stroke-width="1.8" fill="none"/>)"},
          {"logout",
           R"(<path d="M10 4.5H6a1.5 1.5 0 0 0-1.5 1.5v12A1.5 1.5 0 0 0 6 19.5h4" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/><path d="M10 12h10M16 8l4 4-4 4" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"menu",
           R"(<path d="M4 7h16M4 12h16M4 17h16" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/>)"},
          {"donut_large",
           R"(<circle cx="12" cy="12" r="7.5" stroke="C" stroke-width="4" fill="none" stroke-dasharray="30 4"/>)"},
          {"splitscreen",
           R"(<rect x="5" y="3.5" width="14" height="7" rx="1.5" stroke="C" stroke-width="2" fill="none"/><rect x="5" y="13.5" width="14" height="7" rx="1.5" stroke="C" stroke-width="2" fill="none"/>)"},
          {"expand_more",
           R"(<path d="M6 9.5l6 6 6-6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"expand_less",
           R"(<path d="M6 14.5l6-6 6 6" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"location_on",
           R"(<path d="M12 21s-6.5-6.2-6.5-11a6.5 6.5 0 0 1 13 0c0 4.8-6.5 11-6.5 11z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><circle cx="12" cy="10" r="2.3" fill="C"/>)"},
          {"link",
           R"(<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1.2 1.2M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1.2-1.2" stroke="C" stroke-width="2" stroke-linecap="round" fill="none"/>)"},
          {"home",
           R"(<path d="M4 11l8-6.5 8 6.5M6.5 9.5V20h11V9.5M10 20v-5h4v5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"location_city",
           R"(<path d="M3.5 20.5h17M5 20.5V9.5h5v11M10 20.5V4.5h9v16" stroke="C" stroke-width="1.8" stroke-linejoin="round" fill="none"/><path d="M13 8h3M13 11.5h3M13 15h3M7 13h1" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
          {"pin_drop",
           R"(<path d="M12 17s-5-4.6-5-8.3a5 5 0 0 1 10 0C17 12.4 12 17 12 17z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/><circle cx="12" cy="8.7" r="1.8" fill="C"/><path d="M5 20.5h14" stroke="C" stroke-width="2" stroke-linecap="round"/>)"},
          {"south_west",
           R"(<path d="M17 7L7 17M15 17H7V9" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"currency_exchange",
           R"(<path d="M5 9.5a7.2 7.2 0 0 1 12.6-3.2M19 14.5a7.2 7.2 0 0 1-12.6 3.2" stroke="C" stroke-width="1.8" stroke-linecap="round" fill="none"/><path d="M18.5 3v3.8h-3.8M5.5 21v-3.8h3.8" stroke="C" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" fill="none"/><path d="M13.6 9.6c-.4-.7-1-1-1.8-1-1 0-1.8.5-1.8 1.3 0 1.9 3.9 1 3.9 3 0 .8-.8 1.4-1.9 1.4-.9 0-1.6-.4-2-1.1M12 7.2v1.4M12 14.3v1.5" stroke="C" stroke-width="1.5" stroke-linecap="round" fill="none"/>)"},
          {"verified",
           R"(<path d="M12 2l2.4 1.8 3-.2.9 2.9 2.5 1.7-1 2.8 1 2.8-2.5 1.7-.9 2.9-3-.2L12 22l-2.4-1.8-3 .2-.9-2.9-2.5-1.7 1-2.8-1-2.8 2.5-1.7.9-2.9 3 .2z" fill="C"/><path d="M8.2 12.2l2.6 2.6 5-5.2" stroke="#FFFFFF" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"shield_outline",
           R"(<path d="M12 2.8l7.5 3v5.6c0 4.6-3.1 8.4-7.5 9.8-4.4-1.4-7.5-5.2-7.5-9.8V5.8z" stroke="C" stroke-width="2" stroke-linejoin="round" fill="none"/>)"},
          {"trending_up",
           R"(<path d="M3.5 17l6-6 4 4 7-7.5" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/><path d="M15 7.5h5.5V13" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"description",
           R"(<path d="M6 3h8l5 5v13H6z M14 3v5h5" stroke="C" stroke-width="1.8" stroke-linejoin="round" fill="none"/><path d="M9 12.5h7M9 16h7" stroke="C" stroke-width="1.7" stroke-linecap="round"/>)"},
          {"circle", R"(<circle cx="12" cy="12" r="9" fill="C"/>)"},
          {"circle_outlined", R"(<circle cx="12" cy="12" r="8.5" stroke="C" stroke-width="2" fill="none"/>)"},
          {"wallet",
           R"(<path d="M4 7.5A2.5 2.5 0 0 1 6.5 5H18v3" stroke="C" stroke-width="1.8" stroke-linejoin="round" fill="none"/><rect x="4" y="8" width="16" height="11" rx="2" stroke="C" stroke-width="1.8" fill="none"/><path d="M20 11.5h-4a2 2 0 0 0 0 4h4" stroke="C" stroke-width="1.8" fill="none"/><circle cx="16.2" cy="13.5" r="1" fill="C"/>)"},
          {"school",
           R"(<path d="M2.5 9.5L12 5l9.5 4.5L12 14z" stroke="C" stroke-width="1.8" stroke-linejoin="round" fill="none"/><path d="M6.5 11.5v4c1.5 1.6 3.4 2.4 5.5 2.4s4-.8 5.5-2.4v-4M21.5 9.5v5" stroke="C" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"},
          {"savings",
           R"(<path d="M5 11.5a6.5 5.5 0 0 1 11.2-3.8H19v3l1.5 1v3H19a6 6 0 0 1-2.5 2.6V19h-3v-1.4a9 9 0 0 1-3 0V19h-3v-1.9A5.4 5.4 0 0 1 5 11.5z" stroke="C" stroke-width="1.7" stroke-linejoin="round" fill="none"/><path d="M3 10.5c0 1.2.8 2 2 2" stroke="C" stroke-width="1.7" stroke-linecap="round" fill="none"/><path d="M9.5 7.2h3.5" stroke="C" stroke-width="1.7" stroke-linecap="round"/><circle cx="15.8" cy="11" r="0.9" fill="C"/>)"},
      };
  // Callers get a reference to the one table, so a lookup does not copy it. Two fragments above
  // hang on less obvious details. In donut_large the circle is 2 * pi * 7.5, about 47.1 units
  // long, so the dash pattern 30 4 gives an arc of 30, a gap of 4 and an arc of about 13.1 that
  // meets the start: one gap, not several. In remove_circle the evenodd rule cuts the bar out of
  // the disc, so the background shows through it, while cancel paints its cross in white.
  return icons;
}

}  // namespace

// Tells whether the table holds this very name, upper and lower case being distinct: "add" is
// found, "Add" is not. paint() gives its caller no such sign, since it draws a substitute for an
// unknown name, so code that wants to react to a missing icon has to ask here first.
bool QvIcons::has(const QString& name) {
  return sources().contains(name);
}

// Draws into box in the painter's current coordinates, so a transform set by the caller applies to
// the icon too. The SVG text is put together and parsed again on each call and nothing is cached;
// QvIconView pays that cost at each repaint, while a caller that draws the same icon many times
// can keep the result of pixmap() instead. The colour is split on the way: its red, green and blue
// go into the shapes, its alpha into the opacity of the whole drawing.
void QvIcons::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color) {
  // An unknown name falls back to the plain circle outline. circle_outlined must therefore stay in
  // the table: without it the fallback would be an empty string and an unknown name would draw
  // nothing. The inner lookup is an ordinary argument, so it runs even when the name is found.
  // body is a string of its own, and the replacement below leaves the table's text as it was,
  // ready for the next colour.
  QString body = sources().value(name, sources().value(QStringLiteral("circle_outlined")));
  // The quotes are part of the search because path data uses a bare C as its curve command, as in
  // pin_drop with "C17 12.4 12 17 12 17"; replacing each C would ruin such shapes. With the
  // quotes, only an attribute whose whole value is C matches, so a red colour turns stroke="C"
  // into stroke="#ff0000". Marks written as "white" or "#ffffff" do not match and stay white
  // whatever colour is asked for. HexRgb leaves the alpha out, so a half transparent red gives the
  // same text as a solid one.
  body.replace(QStringLiteral("\"C\""), QStringLiteral("\"%1\"").arg(color.name(QColor::HexRgb)));
  // The viewBox must agree with the 24 by 24 units the fragments are drawn in; another size here
  // would shrink or crop all icons. The opacity brings back the alpha that the colour text lost:
  // an alpha of 128 out of 255 gives about 0.5. It sits on the outer element, so it covers the
  // fixed white marks as well. arg() fills the lowest numbered marker first, so the alpha takes %1
  // and the body %2, and it writes the number with a decimal point in any locale, as SVG requires.
  const QString svg =
      QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" opacity="%1">%2</svg>)")
          .arg(color.alphaF())
          .arg(body);
  // XML without an encoding declaration is read as UTF-8, which is why the text is converted this
  // way. A fragment with malformed markup fails to load here without an exception, and the render
  // call then draws nothing, so a new table entry is worth looking at on screen.
  QSvgRenderer renderer(svg.toUtf8());
  // Scales the viewBox to box: at 48 by 48 each unit becomes 2, so a stroke of width 2 comes out 4
  // wide. Qt's default is to ignore the aspect ratio, so a box of 48 by 24 would flatten a circle
  // into an ellipse. QvIconView and pixmap() both pass squares; another caller has to do so itself
  // to keep the shape.
  renderer.render(&painter, box);
}

// Renders the icon into an image of size by size logical pixels. The ratio adds density, not
// extent: size 24 at 2.0 holds 48 by 48 pixels but is still laid out as 24 by 24. Colour and
// density are fixed in the result, so a change of theme or screen calls for a new pixmap. A size
// of 0 gives a null pixmap.
QPixmap QvIcons::pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
  // QSize rounds each side to the nearest whole pixel: 20 at 1.25 gives 25, and 18 at 1.25 is
  // 22.5, which becomes 23.
  QPixmap pm(QSize(size, size) * devicePixelRatio);
  // Has to be set before the painter opens, because the painter takes its scale from it. The
  // rectangle passed to paint() below is in logical units; without the ratio, size 24 at 2.0 would
  // cover only the top left quarter of the 48 by 48 pixels.
  pm.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap starts with undefined contents, and the icons leave much of their square
  // unpainted, so leftover pixels would show between the strokes.
  pm.fill(Qt::transparent);
  QPainter painter(&pm);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, QRectF(0, 0, size, size), name, color);
  return pm;
}

// Bundles two renderings of the same icon for buttons, actions and other places that take a QIcon.
// The colour is baked into both, so unlike QvIconView, which asks for its colour at each paint,
// the icon does not follow a later change of theme; it has to be made again.
QIcon QvIcons::icon(const QString& name, const QColor& color, int size) {
  QIcon icon;
  // Added without a mode or state, so it stands for the normal, off look; for a disabled widget Qt
  // derives a greyed version from it.
  icon.addPixmap(pixmap(name, color, size, 1.0));
  // The denser image serves high density screens. At size 20 the two hold 20 by 20 and 40 by 40
  // pixels, both 20 logical pixels wide; with the first alone, a screen of ratio 2 would have only
  // 20 pixels where it can show 40.
  icon.addPixmap(pixmap(name, color, size, 2.0));
  return icon;
}

}  // namespace qv
