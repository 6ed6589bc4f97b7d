/*
 * Drives the edit profile page by keystrokes and clicks against a loopback server, and checks what
 * the page shows as well as which PUT bodies arrive. Each case builds its own EditPageHarness,
 * whose open() pushes the page and waits for the fetched profile; the case then types, presses
 * Save and looks at field errors, the snack bar and the page stack. After a successful save the
 * page leaves the top of the stack, while a refused or failed one keeps it there. The theme is
 * app-wide state shared by the cases, so cleanup() puts the light one back.
 */
#include "features/profile/edit_profile_page_test.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/widgets/back_app_bar.h"
#include "core/widgets/content_column.h"
#include "features/profile/account_pages_harness.h"
#include "features/profile/presentation/pages/edit_profile_page.h"
#include "features/profile/presentation/pages/notifications_page.h"
#include "features/profile/presentation/pages/security_page.h"
#include "features/profile/presentation/pages/two_factor_setup_page.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"
#include "support/screen_checks.h"

using namespace qv;
using test::AccountPagesHarness;
using F = EditProfileField;

namespace {

// The base starts from the full fixture profile instead of its bare default, because these cases
// need saved values, such as a phone number, to show and to empty.
struct EditPageHarness : AccountPagesHarness {
  // Null until open() or a test sets it; line() and retype() dereference it, so they need an open
  // page.
  EditProfilePage* page = nullptr;

  explicit EditPageHarness(int width = 700, int height = 900)
      : AccountPagesHarness(fixtures::profileJson(), width, height) {
    // Standing answer to an update. A case that wants a failure puts its own reply in front with
    // enqueue().
    server().on("PUT", test::kProfilePath, backend::Reply::json(Json{{"message", "Profile updated"}}));
  }
  // Opens the page and waits until the profile fills it.
  EditProfilePage* open() {
    page = push(new EditProfilePage(profile.bloc));
    // The fixture's first name in its field shows that the load has reached the form; typing
    // earlier would start on a form not yet filled.
    test::waitUntil([&] { return page->text(F::firstName) == QStringLiteral("Ada"); });
    return page;
  }
  // Gives null for the bio, whose input is a QPlainTextEdit, so retype() works for the one-line
  // fields only.
  QLineEdit* line(F field) const { return qobject_cast<QLineEdit*>(page->input(field)); }
  // Replaces a field's text by keystrokes, as a user does.
  void retype(F field, const QString& text) {
    QLineEdit* edit = line(field);
    edit->setFocus();
    edit->selectAll();
    // One Backspace removes the whole selection. Key events make the line edit emit textEdited,
    // which setText() would not. With an empty text the work ends here and the field stays empty.
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
  }
  QList<Json> puts() {
    QList<Json> bodies;
    // Loads go to the same path as updates, so the method tells them apart.
    for (const auto& r : server().requestsTo(test::kProfilePath)) {
      if (r.method == "PUT") bodies.append(r.json());
    }
    return bodies;
  }
};

}  // namespace

// Qt Test calls this after each test function and each data row, also after a failed one, so a
// dark row can't colour the next case.
void EditProfilePageTest::cleanup() {
  test::useTheme(false);
}

void EditProfilePageTest::opensWithTheProfileAskedOnce() {
  EditPageHarness h;
  // Pushed by hand, because open() would wait past the loading state that is checked next.
  h.page = h.push(new EditProfilePage(h.profile.bloc));
  // Nothing cached: the page asks the server and shows the spinner alone meanwhile.
  QVERIFY(h.page->isSpinnerShown());
  QVERIFY(test::waitUntil([&] { return h.page->text(F::firstName) == QStringLiteral("Ada"); }));
  QVERIFY(!h.page->isSpinnerShown());
  EditProfilePage* page = h.page;
  QCOMPARE(page->appBar()->title(), QStringLiteral("Edit Profile"));
  QCOMPARE(page->saveButton()->text(), QStringLiteral("Save"));
  QCOMPARE(page->cardTitles(), (QStringList{"Personal Information", "About", "Location", "Social Links"}));
  // An empty string expects an empty field: a part of the profile without a value must not show up
  // as some filler text.
  const QList<std::pair<F, QString>> shown{{F::lastName, "Lovelace"}, {F::phone, "+15550100"}, {F::bio, "Analyst"},
                                           {F::address, ""},          {F::city, "London"},     {F::zip, ""},
                                           {F::country, "GB"},        {F::twitter, "@ada"},    {F::github, "ada"},
                                           {F::telegram, ""}};
  for (const auto& [field, text] : shown) QCOMPARE(page->text(field), text);
  QCOMPARE(h.line(F::twitter)->placeholderText(), QStringLiteral("twitter.com/username"));
  QCOMPARE(h.line(F::telegram)->placeholderText(), QStringLiteral("@username"));
  QCOMPARE(h.profile.fetches(), 1);
  // A theme change asks for nothing.
  test::useTheme(true);
  // Gives a fetch started by the theme change time to reach the server before the count is
  // compared.
  QTest::qWait(80);
  QCOMPARE(h.profile.fetches(), 1);
}

void EditProfilePageTest::emptyNameSendsNothing_data() {
  QTest::addColumn<int>("field");
  // The field travels as an int, so the enum needs no metatype declaration for QFETCH; the test
  // casts it back.
  QTest::newRow("first name") << int(F::firstName);
  QTest::newRow("last name") << int(F::lastName);
}

void EditProfilePageTest::emptyNameSendsNothing() {
  QFETCH(int, field);
  EditPageHarness h;
  h.open();
  h.retype(F(field), QString());
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  // A request that is not sent gives no signal to wait for, so this leaves one time to arrive
  // before puts() is read.
  QTest::qWait(80);
  QCOMPARE(h.page->errorText(F(field)), QStringLiteral("Required"));
  QVERIFY(h.page->input(F(field))->property("error").toBool());
  // The other name is still filled and must stay without a message, which shows that the check
  // marks single fields and not the whole form.
  const F other = F(field) == F::firstName ? F::lastName : F::firstName;
  QCOMPARE(h.page->errorText(other), QString());
  QVERIFY(h.puts().isEmpty());
  QCOMPARE(h.top<EditProfilePage>(), h.page);
}

void EditProfilePageTest::savesOnlyWhatIsFilled() {
  EditPageHarness h;
  h.open();
  // Only an empty name is refused. Two blanks count as text here and are not trimmed, as the body
  // check below confirms.
  h.retype(F::firstName, QStringLiteral("  "));  // blanks pass and go as typed
  h.retype(F::lastName, QStringLiteral("Byron"));
  // Typed and taken back: nothing saved there to keep.
  h.retype(F::address, QStringLiteral("1 Main St"));
  // The address was empty when the profile loaded, so emptying it again is allowed; a field with a
  // saved value would be refused.
  h.retype(F::address, QString());
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  // top() casts the uppermost page, so null means that another page, here the blank first one, is
  // on top again.
  QVERIFY(test::waitUntil([&] { return h.top<EditProfilePage>() == nullptr; }));
  QCOMPARE(h.snack(), std::optional<QString>(EditProfilePage::kUpdated));
  const QList<Json> puts = h.puts();
  QCOMPARE(puts.size(), qsizetype(1));
  const Json& body = puts[0];
  QCOMPARE(json::text(json::find(body, "firstName")), QStringLiteral("  "));
  QCOMPARE(json::text(json::find(body, "lastName")), QStringLiteral("Byron"));
  QCOMPARE(json::text(json::find(body, "phone")), QStringLiteral("+15550100"));
  QCOMPARE(json::text(json::find(body["profile"], "bio")), QStringLiteral("Analyst"));
  const Json& location = body["profile"]["location"];
  // Empty fields are left out of the body altogether, not sent as empty strings.
  QVERIFY(!location.contains("address"));
  QVERIFY(!location.contains("zip"));
  QCOMPARE(json::text(json::find(location, "city")), QStringLiteral("London"));
  QCOMPARE(json::text(json::find(location, "country")), QStringLiteral("GB"));
  const Json& social = body["profile"]["social"];
  QCOMPARE(json::text(json::find(social, "twitter")), QStringLiteral("@ada"));
  QCOMPARE(json::text(json::find(social, "github")), QStringLiteral("ada"));
  // Twitter and GitHub are the two entries; a third would mean that the empty Telegram field had
  // been sent.
  QCOMPARE(social.size(), std::size_t(2));
}

void EditProfilePageTest::emptiedSavedFieldIsRefusedInWords_data() {
  QTest::addColumn<int>("field");
  // The rows take a field from each part of the update: phone at the top level, bio in the
  // profile, city in its location and twitter in its social links.
  QTest::newRow("phone") << int(F::phone);
  QTest::newRow("bio") << int(F::bio);
  QTest::newRow("city") << int(F::city);
  QTest::newRow("twitter") << int(F::twitter);
}

// The server keeps a value the update leaves out: emptying a saved field would be
// reported as saved while the old value stays. The page says so under the field
// and sends nothing; a new value goes.
void EditProfilePageTest::emptiedSavedFieldIsRefusedInWords() {
  QFETCH(int, field);
  const F emptied = F(field);
  EditPageHarness h;
  h.open();
  // The refusal depends on a saved value, so a fixture without one would make the rest of this
  // case meaningless.
  QVERIFY(!h.page->text(emptied).isEmpty());
  // A valid change elsewhere gives the form something to save, so the empty PUT list below shows
  // that one refused field holds back the whole update.
  h.retype(F::lastName, QStringLiteral("King"));
  QWidget* input = h.page->input(emptied);
  input->setFocus();
  // Select-all by shortcut works in line edits and in the multi-line bio alike, where retype()
  // could not be used.
  QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(input, Qt::Key_Backspace);
  QCOMPARE(h.page->text(emptied), QString());
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  QTest::qWait(80);
  QCOMPARE(h.page->errorText(emptied), EditProfileForm::kCannotEmpty);
  QVERIFY(input->property("error").toBool());
  QCOMPARE(h.page->errorText(F::lastName), QString());
  QVERIFY(h.puts().isEmpty());
  QCOMPARE(h.top<EditProfilePage>(), h.page);
  QVERIFY(!h.snack());

  // A new value is saved, and the words go.
  QTest::keyClicks(input, QStringLiteral("7"));
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.top<EditProfilePage>() == nullptr; }));
  QCOMPARE(h.snack(), std::optional<QString>(EditProfilePage::kUpdated));
  QCOMPARE(h.puts().size(), qsizetype(1));
  // The field sits at a different depth in each row, so the whole JSON text is searched. The
  // quotes demand a value that is exactly 7: a phone sent as "+155501007" would not match.
  const QString sent = QString::fromStdString(h.puts()[0].dump());
  QVERIFY2(sent.contains(QStringLiteral("\"7\"")), qPrintable(sent));
}

void EditProfilePageTest::savingCannotBePressedTwice() {
  EditPageHarness h;
  h.open();
  h.retype(F::lastName, QStringLiteral("King"));
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  // The update starts at once: the button reads "Saving..." and is disabled.
  QCOMPARE(h.page->saveButton()->text(), QStringLiteral("Saving..."));
  QVERIFY(!h.page->saveButton()->isEnabled());
  // A disabled button ignores the click, so the direct save() call after it is what tests the
  // page's own guard against a second update.
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  h.page->save();
  QVERIFY(test::waitUntil([&] { return h.top<EditProfilePage>() == nullptr; }));
  // Counted after the page has closed, when the first update has been answered.
  QCOMPARE(h.puts().size(), qsizetype(1));
}

void EditProfilePageTest::failedSaveKeepsTheInput() {
  EditPageHarness h;
  h.open();
  // The queued reply is used before the standing success answer from the harness, so this save
  // gets the 500.
  h.server().enqueue("PUT", test::kProfilePath, backend::Reply::json(Json{{"message", "Nope"}}, 500));
  h.retype(F::lastName, QStringLiteral("King"));
  h.retype(F::city, QStringLiteral("Paris"));
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.snack().value_or(QString()).startsWith(QStringLiteral("Error: ")); }));
  QCOMPARE(h.top<EditProfilePage>(), h.page);
  QCOMPARE(h.page->text(F::lastName), QStringLiteral("King"));
  QCOMPARE(h.page->text(F::city), QStringLiteral("Paris"));
  // The button must work again, or the user could not retry with the kept input.
  QVERIFY(h.page->saveButton()->isEnabled());
  QCOMPARE(h.page->saveButton()->text(), QStringLiteral("Save"));
}

void EditProfilePageTest::laterLoadsKeepWhatWasTyped() {
  EditPageHarness h;
  h.open();
  h.retype(F::lastName, QStringLiteral("King"));
  // The page has to know that it was edited, as this is what separates this load from the first
  // one, which fills the fields.
  QVERIFY(h.page->isEdited());
  // The server has another name now; a fresh load arrives while the user edits.
  Json changed = fixtures::profileJson();
  changed["lastName"] = "Changed";
  changed["profile"]["location"]["city"] = "Oslo";
  h.server().on("GET", test::kProfilePath, backend::Reply::json(changed));
  // Taken before the event, so that the wait below sees this load and not the one from open().
  const int fetches = h.profile.fetches();
  h.profile.bloc->add(ProfileLoadRequested{true});
  QVERIFY(test::waitUntil([&] { return h.profile.fetches() > fetches; }));
  // The server counts a request before the reply is parsed, so a second wait is needed until the
  // holder carries the changed profile.
  QVERIFY(test::waitUntil([&] {
    const auto* loaded = std::get_if<ProfileLoaded>(&h.profile.bloc->state());
    return loaded && loaded->profile.lastName == QStringLiteral("Changed");
  }));
  // Leaves the page time to react to the new state; without it the old text could pass just
  // because nothing had been handled yet.
  QTest::qWait(80);
  QCOMPARE(h.page->text(F::lastName), QStringLiteral("King"));
  // The city was not typed in, yet it stays London and does not become Oslo: an edit in one field
  // protects the whole form.
  QCOMPARE(h.page->text(F::city), QStringLiteral("London"));
}

void EditProfilePageTest::formsKeepOneCentredColumn_data() {
  QTest::addColumn<int>("width");
  QTest::newRow("narrow") << 700;
  QTest::newRow("wide") << 1400;
}

// The account pages (edit profile, two-factor, notifications, security) keep the
// one content width of the funding, verification and news pages: centred and at most kContentMaxWidth
// wide in a wide window, the whole width in a narrow one.
void EditProfilePageTest::formsKeepOneCentredColumn() {
  QFETCH(int, width);
  EditPageHarness h(width);
  h.open();
  auto* twoFactor = h.push(new TwoFactorSetupPage(h.twoFactorBloc()));
  auto* settings = h.push(new NotificationsPage(h.settingsCubit()));
  auto* security = h.push(new SecurityPage(h.securityDeps()));
  // The pages are stacked on one another in one window, so all four can be measured after the last
  // has arrived on top.
  QVERIFY(test::waitUntil([&] { return h.stack->top() == security; }));
  // The one widget the scroll area's centring holder carries.
  const auto columnOf = [](QWidget* page) {
    // Looks at direct children only, since a deeper search could return a widget from inside the
    // column.
    return page->findChild<QScrollArea*>()->widget()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  };
  const QList<std::pair<const char*, QWidget*>> columns{{"edit profile", h.page->formColumn()},
                                                        {"two-factor", twoFactor->stepColumn(0)},
                                                        {"notifications", columnOf(settings)},
                                                        {"security", columnOf(security)}};
  for (const auto& [name, column] : columns) {
    QVERIFY2(column, name);
    QWidget* holder = column->parentWidget();
    // Runs a pending layout at once, because a page covered by another may still hold old
    // geometry.
    holder->layout()->activate();
    // The narrower of the two wins: a holder below the limit is filled, a wider one leaves margins
    // at the sides.
    const int expected = std::min(holder->width(), kContentMaxWidth);
    // One pixel of slack covers the rounding when the spare width is odd.
    QVERIFY2(std::abs(column->width() - expected) <= 1,
             qPrintable(QStringLiteral("%1: %2 wide in %3").arg(name).arg(column->width()).arg(holder->width())));
    const int left = column->x();
    // QRect::right() is x + width - 1, hence the extra 1. In a holder 1000 wide, a column at 100
    // with width 800 has right() 899, and 1000 - 899 - 1 gives 100, equal to the left margin.
    const int right = holder->width() - column->geometry().right() - 1;
    QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1: %2 | %3").arg(name).arg(left).arg(right)));
  }
  // Works in both directions: the wide row must reach the limit and the narrow row must stay off
  // it, so the two rows really cover both branches of the minimum.
  QCOMPARE(h.page->formColumn()->width() == kContentMaxWidth, width == 1400);
}

void EditProfilePageTest::screens_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("dark");
  // Two widths by two themes give four rows, named like "700 dark".
  for (const int width : {700, 1400}) {
    for (const bool dark : {false, true}) {
      QTest::addRow("%d %s", width, dark ? "dark" : "light") << width << dark;
    }
  }
}

void EditProfilePageTest::screens() {
  QFETCH(int, width);
  QFETCH(bool, dark);
  // Set before the harness, so that the window and page are built in the theme under test.
  test::useTheme(dark);
  EditPageHarness h(width);
  h.open();
  h.retype(F::firstName, QString());
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  QTest::qWait(80);
  QCOMPARE(h.page->errorText(F::firstName), QStringLiteral("Required"));
  const QString name = QStringLiteral("edit_profile_required_%1_%2").arg(width).arg(dark ? "dark" : "light");
  // Checks only that the picture was written, not how it looks.
  QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, name)));
}

void EditProfilePageTest::refusalScreens_data() {
  test::addDesktopScreenRows();
}

// The words under emptied saved fields, whole and in sight, at the desktop sizes.
void EditProfilePageTest::refusalScreens() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  test::useTheme(dark);
  EditPageHarness h(window.width(), window.height());
  h.open();
  h.retype(F::phone, QString());
  h.retype(F::city, QString());
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.page->errorText(F::city) == EditProfileForm::kCannotEmpty; }));
  QCOMPARE(h.page->errorText(F::phone), EditProfileForm::kCannotEmpty);
  QVERIFY(h.puts().isEmpty());
  // Walks up through the parents so that each scroll area around the field moves, should they be
  // nested. The vertical margin of 60 pixels brings the message under the field into sight along
  // with it.
  for (QWidget* w = h.page->input(F::city); w; w = w->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(h.page->input(F::city), 0, 60);
  }
  // Lets the layout and scrolling settle before label heights are read.
  QCoreApplication::processEvents();
  for (auto* label : h.page->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text() != EditProfileForm::kCannotEmpty) continue;
    // heightForWidth() is the height the text needs at the label's present width, with its line
    // breaks; a lower label would cut off words.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
  }
  // The list holds a description for each clipped field, so a failure names them all at once.
  const QStringList clipped = test::clippedLineFields(h.page);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
  QVERIFY(QFileInfo::exists(test::saveScreen(
      &h.window, test::desktopScreenName(QStringLiteral("edit_profile_saved_value_kept"), window, dark))));
}

void EditProfilePageTest::fieldsKeepTheirLines_data() {
  test::addDesktopScreenRows();
  // Windows shorter than the form, which then scrolls.
  for (const bool dark : {false, true}) {
    // Two low heights in both themes add four rows to the shared desktop ones.
    for (const QSize size : {QSize(1280, 560), QSize(1280, 420)}) {
      QTest::newRow(
          qPrintable(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light")))
          << size << dark;
    }
  }
}

// Every one-line field holds a whole line of its text, and the bio its three
// lines without scrolling, as the page opens, with text typed and with the
// "Required" messages shown, in tall and short windows.
void EditProfilePageTest::fieldsKeepTheirLines() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  test::useTheme(dark);
  EditPageHarness h(window.width(), window.height());
  h.open();
  QCoreApplication::processEvents();
  // First pass, on the form as loaded; the same check runs again once messages take up room.
  QStringList clipped = test::clippedLineFields(h.page);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));

  auto* bio = qobject_cast<QPlainTextEdit*>(h.page->input(F::bio));
  QVERIFY(bio);
  // Three short lines, set directly because retype() handles line edits only.
  bio->setPlainText(QStringLiteral("Quant trader, EUR/JPY and gold.\nTypography geek.\nBased in Prague."));
  h.retype(F::city, QStringLiteral("Jyvaskyla"));
  h.retype(F::firstName, QString());
  QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.page->errorText(F::firstName) == QStringLiteral("Required"); }));
  QCoreApplication::processEvents();
  clipped = test::clippedLineFields(h.page);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
  // Wrapped lines count too, so three also means that no line of the text was broken in two.
  const int lines = bio->document()->lineCount();
  QCOMPARE(lines, 3);
  // The document margin applies above and below. With a line spacing of 20 and a margin of 4,
  // three lines need 3 * 20 + 2 * 4 = 68 pixels.
  const int needed = lines * bio->fontMetrics().lineSpacing() + 2 * int(bio->document()->documentMargin());
  // Both conditions are needed: a scroll range of zero says there is nothing to scroll to, and the
  // height says the last line is not partly cut.
  QVERIFY2(
      bio->verticalScrollBar()->maximum() == 0 && bio->viewport()->height() >= needed,
      qPrintable(
          QStringLiteral("the bio shows %1 px for %2 px of three lines").arg(bio->viewport()->height()).arg(needed)));
  test::saveScreen(&h.window, test::desktopScreenName(QStringLiteral("edit_profile_fields"), window, dark));
}
