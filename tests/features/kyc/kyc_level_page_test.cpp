/*
 * Drives the application page of one verification level through its real controls and checks what
 * it shows, what it sends and how it closes. Field definitions written as JSON are parsed into a
 * level, and a harness pushes the page for it on a page stack in a window, wired to a loopback
 * server whose replies each test sets up before it clicks. Tests then click, type or emit widget
 * signals, wait for the asynchronous outcome, and compare widgets, the form's values and the
 * recorded requests. The theme, the default locale and the platform image picker are shared by the
 * whole process, so whatever a test changes there has to be put back before the next one runs.
 */
#include "features/kyc/kyc_level_page_test.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/time/clock.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/image_picker.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/backend_fixture.h"
#include "features/kyc/data/datasources/kyc_remote_data_source.h"
#include "features/kyc/data/models/kyc_level_model.h"
#include "features/kyc/data/repositories/kyc_repository_impl.h"
#include "features/kyc/kyc_screen_rows.h"
#include "features/kyc/presentation/pages/kyc_level_application_page.h"
#include "features/kyc/presentation/widgets/kyc_field_controls.h"
#include "support/screen_checks.h"

using namespace qv;
using backend::Reply;

namespace {

// The two endpoints are used twice: to register the canned replies and to count or read the
// requests that arrived, so both uses must name the same path.
const QString kKycPageApplicationPath = QStringLiteral("/api/user/kyc/application");
const QString kKycPageDocumentPath = QStringLiteral("/api/user/kyc/document");

// Every kind the form shows: text, number, select, radio with a field shown on
// "yes", multi-select, checkbox, date, file, a section and an identity field with
// two document types.
const char* const kKycPageFields = R"([
  {"id": "name", "type": "TEXT", "label": "Full name", "placeholder": "As on your ID", "required": true},
  {"id": "email", "type": "EMAIL", "label": "E-mail"},
  {"id": "secret", "type": "PASSWORD", "label": "Access code"},
  {"id": "age", "type": "NUMBER", "label": "Age", "required": true},
  {"id": "country", "type": "SELECT", "label": "Country", "required": true,
   "options": [{"value": "de", "label": "Germany"}, {"value": "fr", "label": "France"}]},
  {"id": "pep", "type": "RADIO", "label": "Politically exposed?",
   "options": [{"value": "no", "label": "No"}, {"value": "yes", "label": "Yes"}]},
  {"id": "role", "type": "TEXT", "label": "Public role", "required": true,
   "conditional": {"field": "pep", "operator": "equals", "value": "yes"}},
  {"id": "markets", "type": "MULTISELECT", "label": "Markets",
   "options": [{"value": "fx", "label": "Forex"}, {"value": "crypto", "label": "Crypto"}, {"value": "stocks", "label": "Stocks"}]},
  {"id": "born", "type": "DATE", "label": "Date of birth", "required": true},
  {"id": "address", "type": "SECTION", "label": "Address", "description": "Where you live",
   "fields": [{"id": "city", "type": "TEXT", "label": "City"},
              {"id": "notes", "type": "TEXTAREA", "label": "Notes", "rows": 2}]},
  {"id": "proof", "type": "FILE", "label": "Proof of address", "description": "A recent bill"},
  {"id": "doc", "type": "IDENTITY", "label": "Identity document", "required": true, "identityTypes": [
    {"value": "passport", "label": "Passport", "fields": [
      {"id": "number", "type": "TEXT", "label": "Number", "required": true},
      {"id": "front", "type": "FILE", "label": "Photo page", "required": true}]},
    {"value": "id", "label": "ID card", "fields": [
      {"id": "front", "type": "FILE", "label": "Front"}, {"id": "back", "type": "FILE", "label": "Back"}]}]},
  {"id": "terms", "type": "CHECKBOX", "label": "I agree", "required": true, "description": "The terms of service"}
])";

// Builds the level from JSON through the model's own parser, so the tests depend on the same field
// parsing as a level that arrives as JSON. The JSON text must parse to an array of fields.
KycLevelEntity kycPageLevel(const char* fieldsJson, const char* description = "Tell us who you are.") {
  Json level{{"id", "lvl-7"}, {"name", "Basic verification"}, {"level", 1}, {"status", "ACTIVE"}};
  // A null pointer becomes a JSON null, which is a different case from a blank string; the
  // rendering test covers both.
  level["description"] = description ? Json(description) : Json();
  level["fields"] = json::parse(fieldsJson);
  return KycLevelModel::fromJson(level);
}

// A window with a page stack and the page pushed on it, over the loopback backend.
struct KycPageHarness {
  // Builds the page over the backend, pushes it, shows the window and only then installs the fake
  // image picker. A test that passes its own clock must declare it before the harness, so that it
  // outlives the page that was given it.
  explicit KycPageHarness(const char* fieldsJson = kKycPageFields, const char* description = "Tell us who you are.",
                          QSize size = QSize(700, 900), const Clock& clock = Clock::system()) {
    window.resize(size);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PageStack(new QLabel(QStringLiteral("dashboard")));
    column->addWidget(stack);
    // The page gets a function that makes its repository, not the repository itself. Counting the
    // calls lets a test tell that a rejected form never got as far as asking for one, and that a
    // submission or an upload asks when it starts.
    page = new KycLevelApplicationPage(
        kycPageLevel(fieldsJson, description),
        [this] {
          ++lookups;
          return std::make_shared<KycRepositoryImpl>(std::make_shared<KycRemoteDataSourceImpl>(backend.api));
        },
        clock);
    // The pending task is kept because it is how a test learns how the page closed: true after a
    // successful submission, nothing when the page was left.
    result.emplace(stack->pushForResult<bool>(page));
    window.show();
    QCoreApplication::processEvents();
    // The picker answers with whatever `picked` holds at the time of the call, so a test can turn
    // the next pick into a cancelled one by resetting it. It captures the harness, so it must be
    // taken out again before the harness goes.
    setPlatformImagePicker([this](QWidget*) -> QCoro::Task<std::optional<QString>> {
      ++picks;
      co_return std::optional<QString>(picked);
    });
  }
  // The order matters. The picker goes first because it points into this object, and the stack is
  // deleted by hand while `result` still exists, so that the pages can finish their pending
  // result. Deleting a child widget also takes it out of its parent, so the window does not delete
  // it a second time.
  ~KycPageHarness() {
    setPlatformImagePicker({});
    SnackBarHost::of(&window)->removeAll();
    delete stack;  // its pages give back none
    stack = nullptr;
    result.reset();
    // A test may end with a reply still on its way. Waiting here lets it land while the backend is
    // alive, and keeps it from running into the next test.
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }

  template <class W>
  W* find(const QString& name) const {
    return window.findChild<W*>(name);
  }
  QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
  void type(const QString& name, const QString& text) const { test::type(find<QLineEdit>(name), text); }
  // In this const method `window` is const too, while the host lookup is used with a non-const
  // widget, hence the cast. The result is empty when no message is showing.
  std::optional<QString> snack() const { return SnackBarHost::of(const_cast<QWidget*>(&window))->currentMessage(); }
  // Every label text shown under `root`.
  static QStringList labels(const QWidget* root) {
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
      // Visibility is judged relative to `root`, so labels of hidden fields are left out, while
      // labels merely scrolled out of view still count.
      if (label->isVisibleTo(root)) out << label->text();
    }
    return out;
  }
  // Picks a day through the sheet and checks on the way that an empty field opens on today with
  // the expected bounds. Today comes from the system clock here, so this helper does not suit a
  // harness with a manual clock, nor a field that already holds a day. A failed check leaves this
  // helper only; the calling test goes on, though it is recorded as failed.
  void pickDate(const QString& fieldId, QDate day) {
    auto* tile = find<QWidget>(fieldId);
    QTest::mouseClick(tile, Qt::LeftButton);
    KycDatePickerPanel* panel = nullptr;
    QVERIFY(test::waitUntil([&] { return (panel = window.findChild<KycDatePickerPanel*>()) != nullptr; }));
    const QDate today = QDate::currentDate();
    QCOMPARE(panel->calendar()->selectedDate(), today);
    QCOMPARE(panel->calendar()->minimumDate(), QDate(1900, 1, 1));
    QCOMPARE(panel->calendar()->maximumDate(), QDate(today.year() + 5, 1, 1));
    panel->calendar()->setSelectedDate(day);
    static_cast<QPushButton*>(panel->okButton())->click();
    // The day reaches the form only after the sheet has handed back its result, so the value is
    // polled for. It is stored as an ISO string, for example "2024-03-05".
    QVERIFY(
        test::waitUntil([&] { return page->form()->value(fieldId) == Json(json::toStd(day.toString(Qt::ISODate))); }));
  }
  // Fills every required entry of the default fields through their controls.
  void fillRequired() {
    // The blanks around the name and the age are deliberate: the payload test expects the name to
    // be sent with its blanks and " 36 " to be sent as the number 36.
    type("name", QStringLiteral("  Ada Lovelace "));
    type("age", QStringLiteral(" 36 "));
    auto* country = find<QComboBox>("country");
    // Setting the index in code does not emit `activated`, which Qt keeps for a choice by the
    // user, so the signal is emitted directly. Index 1 is France, sent as "fr".
    emit country->activated(1);
    pickDate("born", QDate(2024, 3, 5));
    type(KycLevelForm::identityTextKey("doc", "number"), QStringLiteral("X123"));
    // The photo's address is put straight into the form, so filling the form causes no upload
    // request. Field 11, counted from zero, is the identity field "doc"; inserting a field before
    // it in the default list shifts this index. The terms box stays unticked, and the failed
    // submission test shows that such a form still reaches the server.
    page->form()->setIdentityText(page->form()->level().fields->at(11), "front", "https://cdn/front.png");
  }

  // Members are destroyed in reverse order, so the backend, declared first, outlives the window
  // and everything built on it.
  test::BackendFixture backend;
  QWidget window;
  PageStack* stack = nullptr;
  KycLevelApplicationPage* page = nullptr;
  std::optional<QCoro::Task<std::optional<bool>>> result;
  // The length is given because the bytes are binary: eight before the marker and six for "-scan-"
  // make 14. The upload test looks for that marker in the request body to see that the file's
  // content was sent.
  std::optional<QString> picked = test::writeTempFile(QByteArray("\x89PNG\r\n\x1a\n-scan-", 14), "scan.png");
  // Counts calls of the picker, cancelled ones included, which is how a test can wait for a pick
  // that leads to no request.
  int picks = 0;
  int lookups = 0;
};

// Comparing the dumped text is stricter than comparing values: it also pins the order of the keys
// and whether 36 went out as a number or as a string.
QString kycPageDump(const Json& json) {
  return QString::fromStdString(json.dump());
}

}  // namespace

// Qt Test runs this after every test and every data row, also when a check failed early, so a dark
// row cannot leave its theme to the next one.
void KycLevelPageTest::cleanup() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void KycLevelPageTest::rendersEveryControl() {
  KycPageHarness h;
  // The label texts are captured once, before anything is clicked, so the later checks on this
  // list describe the untouched form.
  const QStringList shown = KycPageHarness::labels(h.page);
  // The bar and the description panel.
  QVERIFY(shown.contains("Basic verification"));
  QVERIFY(h.page->descriptionPanel() && h.page->descriptionPanel()->isVisible());
  QVERIFY(shown.contains("Tell us who you are."));

  // Text-like fields: their own edits, marked labels, hints and keyboards.
  QCOMPARE(h.find<QLineEdit>("name")->placeholderText(), QStringLiteral("As on your ID"));
  QVERIFY(shown.contains("Full name *") && shown.contains("E-mail") && shown.contains("Age *"));
  // The access code is the field of type PASSWORD, so its text has to be masked while it is typed.
  QCOMPARE(h.find<QLineEdit>("secret")->echoMode(), QLineEdit::Password);
  QVERIFY(h.find<QLineEdit>("age")->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
  QVERIFY(h.find<QLineEdit>("email")->inputMethodHints() & Qt::ImhEmailCharactersOnly);

  // Select: nothing chosen; radio rows; chips; checkbox with its plain label.
  auto* country = h.find<QComboBox>("country");
  QCOMPARE(country->count(), 2);
  // The select must not fall back on its first option: Germany would then look chosen although the
  // form holds no value.
  QCOMPARE(country->currentIndex(), -1);
  QCOMPARE(country->itemText(1), QStringLiteral("France"));
  QVERIFY(h.find<QRadioButton>("pep/yes") && !h.find<QRadioButton>("pep/yes")->isChecked());
  QVERIFY(h.find<QPushButton>("markets/crypto")->isCheckable());
  QCOMPARE(h.find<QCheckBox>("terms")->text(), QStringLiteral("I agree"));
  QVERIFY(shown.contains("The terms of service"));

  // The conditional field waits for "yes".
  QVERIFY(!h.page->controlOf("role")->isVisible());
  // The dependent field is expected to appear and disappear within the click itself, so nothing is
  // waited for here.
  h.find<QRadioButton>("pep/yes")->click();
  QVERIFY(h.page->controlOf("role")->isVisible());
  h.find<QRadioButton>("pep/no")->click();
  QVERIFY(!h.page->controlOf("role")->isVisible());
  QVERIFY(h.find<QRadioButton>("pep/no")->isChecked() && !h.find<QRadioButton>("pep/yes")->isChecked());

  // Date row, section, file tile and identity card.
  QCOMPARE(h.find<QLabel>("born/shown")->text(), QStringLiteral("Tap to pick date"));
  QVERIFY(shown.contains("Date of birth *"));
  QTest::mouseClick(h.find<QWidget>("born"), Qt::LeftButton);  // then cancelled: nothing changes
  KycDatePickerPanel* picker = nullptr;
  QVERIFY(test::waitUntil([&] { return (picker = h.window.findChild<KycDatePickerPanel*>()) != nullptr; }));
  BottomSheet::containing(picker)->dismiss();
  // Nothing is supposed to change after a cancelled sheet, so there is no condition to wait for.
  // The short pause gives a wrong change the time to show up.
  QTest::qWait(20);
  QVERIFY(h.page->form()->value("born").is_null());
  QCOMPARE(h.find<QLabel>("born/shown")->text(), QStringLiteral("Tap to pick date"));
  QVERIFY(shown.contains("Address") && shown.contains("Where you live") && shown.contains("City"));
  QVERIFY(h.find<QPlainTextEdit>("notes"));
  QCOMPARE(h.find<KycClampedText>("proof/shown")->shownText(), QStringLiteral("No file uploaded"));
  QCOMPARE(h.button("proof/upload")->text(), QStringLiteral("Choose && upload"));  // shown as "Choose & upload"
  QVERIFY(shown.contains("Document type") && shown.contains("Identity document *"));
  // Unlike the country, the document type starts on its first entry, so the passport's fields show
  // without any choice.
  QCOMPARE(h.find<QComboBox>("doc/type")->currentText(), QStringLiteral("Passport"));
  QVERIFY(h.find<QLineEdit>(KycLevelForm::identityTextKey("doc", "number"))->isVisible());
  QCOMPARE(h.button("doc::front")->text(), QStringLiteral("Upload"));
  // The slots of both document types exist from the start and are shown or hidden by type. "front"
  // belongs to both types and has a single button, while "back" belongs to the ID card only and
  // stays hidden under the passport.
  QVERIFY(h.button("doc::front")->isVisible() && !h.button("doc::back")->isVisible());
  QVERIFY(shown.contains("Number *") && shown.contains("Photo page *"));
  QCOMPARE(h.button("submit")->text(), QStringLiteral("Submit verification"));
  QVERIFY(!h.page->busyOverlay()->isVisible());

  // The content column keeps to its width inside the page padding.
  h.window.resize(1400, 900);
  // The new width takes effect once the resize has been processed, so the events must run before
  // anything is measured.
  QCoreApplication::processEvents();
  QCOMPARE(h.page->contentColumn()->width(), KycLevelApplicationPage::kMaxContentWidth);
  const int left = h.page->contentColumn()->mapTo(h.page, QPoint(0, 0)).x();
  // The column has to sit in the middle. With a column of width c in a page of width p its left
  // edge belongs at (p - c) / 2, and up to 8 px off is accepted, which leaves room for a scroll
  // bar that narrows the area on one side.
  QVERIFY(qAbs(left - (h.page->width() - KycLevelApplicationPage::kMaxContentWidth) / 2) <= 8);

  // Without a description, or with blanks only, there is no panel.
  for (const char* description : {static_cast<const char*>(nullptr), "   "}) {
    // This second harness replaces the process-wide image picker and clears it when it ends, so
    // the outer harness must not start an upload after this loop.
    KycPageHarness bare("[]", description);
    QVERIFY(!bare.page->descriptionPanel());
  }
}

void KycLevelPageTest::labelsKeyboardsAndHeights() {
  // The helpers are tried on single fields here, without a page, so each rule on marks, keyboards
  // and heights can be read on its own.
  const auto field = [](const char* json) { return KycFieldModel::fromJson(json::parse(json)); };
  QCOMPARE(kycMarkedLabel(field(R"({"id": "a", "type": "TEXT", "label": "Name", "required": true})")),
           QStringLiteral("Name *"));
  QCOMPARE(kycMarkedLabel(field(R"({"id": "a", "type": "TEXT", "label": "Name", "required": false})")),
           QStringLiteral("Name"));
  QCOMPARE(kycKeyboardFor(KycFieldType::tel), Qt::ImhDialableCharactersOnly);
  QCOMPARE(kycKeyboardFor(KycFieldType::url), Qt::ImhUrlCharactersOnly);
  QCOMPARE(kycKeyboardFor(KycFieldType::datetime), Qt::ImhNone);
  // The pair holds the smallest and the largest number of lines shown. A field that asks for 2
  // rows gets 2 to 6, and a field that names no rows gets 4 to 8.
  QCOMPARE(kycTextAreaLines(2), std::make_pair(2, 6));
  QCOMPARE(kycTextAreaLines(std::nullopt), std::make_pair(4, 8));

  // A textarea of 2 rows starts two lines high and grows to six.
  KycPageHarness h(R"([{"id": "notes", "type": "TEXTAREA", "label": "Notes", "rows": 2},
                       {"id": "more", "type": "TEXTAREA", "label": "More"}])");
  auto* notes = h.find<QPlainTextEdit>("notes");
  // The edit publishes its current line count as a dynamic property, so the test can check lines
  // without knowing the font's height.
  QCOMPARE(notes->property("kycLines").toInt(), 2);
  QCOMPARE(h.find<QPlainTextEdit>("more")->property("kycLines").toInt(), 4);
  const int startHeight = notes->height();
  // Four lines lie between the limits 2 and 6, so the edit grows to exactly the lines it holds.
  notes->setPlainText(QStringLiteral("1\n2\n3\n4"));
  QCOMPARE(notes->property("kycLines").toInt(), 4);
  QVERIFY(notes->height() > startHeight);
  // Nine lines run into the upper limit and the edit stops at six. The limit is on the height
  // only: the form still holds all nine lines.
  notes->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
  QCOMPARE(notes->property("kycLines").toInt(), 6);
  QCOMPARE(h.page->form()->text("notes"), QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));

  // A select whose stored value is not an option shows nothing chosen.
  KycPageHarness select(R"([{"id": "c", "type": "SELECT", "label": "C", "options": [{"value": "a", "label": "A"}]}])");
  // The value is set on the form and not through the control, which checks that the control
  // follows the form. "zz" matches no option and must leave the select empty, not on "A".
  select.page->form()->setValue("c", "zz");
  QCOMPARE(select.find<QComboBox>("c")->currentIndex(), -1);
  select.page->form()->setValue("c", "a");
  QCOMPARE(select.find<QComboBox>("c")->currentText(), QStringLiteral("A"));

  // A required checkbox is never marked; an identity field without types shows its heading only.
  KycPageHarness other(R"([{"id": "t", "type": "CHECKBOX", "label": "Terms & <b>fees</b>", "required": true},
                           {"id": "r", "type": "RADIO", "label": "R", "options": [{"value": "a", "label": "R&D"}]},
                           {"id": "i", "type": "IDENTITY", "label": "Identity", "description": "Any document"}])");
  // Server text shows as typed: an ampersand is no shortcut marker, tags are no markup.
  QCOMPARE(other.find<QCheckBox>("t")->text(), QStringLiteral("Terms && <b>fees</b>"));
  QCOMPARE(other.find<QRadioButton>("r/a")->text(), QStringLiteral("R&&D"));
  // The whole list is compared, so an extra label such as "Document type" over an empty choice
  // would fail here.
  QCOMPARE(KycPageHarness::labels(other.page->controlOf("i")), (QStringList{"Identity", "Any document"}));
}

void KycLevelPageTest::emptyRequiredFieldSendsNothing() {
  KycPageHarness h;
  h.button("submit")->click();
  // Several required entries are missing at this point, but a single message shows, and it is for
  // the first of them in the order of the fields.
  QCOMPARE(h.snack(), std::optional<QString>("Full name is required"));
  QCOMPARE(h.backend.server.countTo(kKycPageApplicationPath), 0);
  QCOMPARE(h.stack->top(), h.page);

  // The identity sub-field's message names both labels.
  SnackBarHost::of(&h.window)->removeAll();
  // Everything required before the photo is filled in now, so the check moves past those fields
  // and stops at the photo inside the identity field. "Public role" is required as well, but it is
  // hidden without a "yes" and must not be asked for.
  h.type("name", "Ada");
  h.type("age", "36");
  emit h.find<QComboBox>("country")->activated(0);
  h.pickDate("born", QDate(2000, 1, 31));
  h.type(KycLevelForm::identityTextKey("doc", "number"), "X1");
  h.button("submit")->click();
  QCOMPARE(h.snack(), std::optional<QString>("Identity document: Photo page is required"));
  QCOMPARE(h.backend.server.countTo(kKycPageApplicationPath), 0);
  // The repository is looked up within the click that starts a submission, so a count of zero
  // shows that neither attempt got beyond the form's own checks.
  QCOMPARE(h.lookups, 0);
}

void KycLevelPageTest::filledFormSubmitsAndCloses() {
  KycPageHarness h;
  const Json created{{"id", "app-1"}, {"userId", "u"}, {"levelId", "lvl-7"}, {"status", "PENDING"}};
  // The 300 ms delay keeps the submission pending long enough to see the busy state. This reply
  // wraps its object in "data", while the replies in some other tests do not, and both shapes have
  // to be understood.
  h.backend.server.on("POST", kKycPageApplicationPath, Reply::json(Json{{"data", created}}).after(300));
  h.fillRequired();
  // Chosen in the reverse of the option order on purpose: the payload is expected to list the
  // markets as they were clicked, so "stocks" comes before "fx".
  h.find<QPushButton>("markets/stocks")->click();
  h.find<QPushButton>("markets/fx")->click();
  h.find<QCheckBox>("terms")->click();
  h.type("city", "Paris");

  h.button("submit")->click();
  // The busy state must be there as soon as the click returns. An overlay that came later would
  // leave a gap in which the form could be submitted again.
  QVERIFY(h.page->busyOverlay()->isVisible());
  QVERIFY(!h.button("submit")->isEnabled());
  QVERIFY(h.button("submit")->text().isEmpty());
  QCOMPARE(h.lookups, 1);  // looked up when the submission starts
  QVERIFY(test::waitUntil([&] { return h.stack->depth() == 1; }));
  // The task is moved out of the harness because awaiting consumes it, so a test can ask for the
  // page's result once.
  QCOMPARE(test::await(std::move(*h.result)), std::optional<bool>(true));
  // The page is gone by now, so the notice has to live on the window and not on the page.
  QCOMPARE(h.snack(), std::optional<QString>(KycLevelForm::kSubmitted));
  const auto sent = h.backend.server.requestsTo(kKycPageApplicationPath);
  QCOMPARE(sent.size(), 1);
  // The payload follows the field order and leaves out what was never filled in, such as the
  // e-mail, the access code and the unanswered radio. The city stands at the top level and not
  // under its section, the identity field becomes one object with its type first, and the hidden
  // role is missing.
  QCOMPARE(
      kycPageDump(sent.at(0).json()),
      QStringLiteral(R"({"levelId":"lvl-7","fields":{"name":"  Ada Lovelace ","age":36,"country":"fr",)"
                     R"("markets":["stocks","fx"],"born":"2024-03-05","city":"Paris",)"
                     R"("doc":{"type":"passport","number":"X123","front":"https://cdn/front.png"},"terms":true}})"));
}

void KycLevelPageTest::failedSubmissionKeepsTheEntries() {
  KycPageHarness h;
  h.backend.server.on("POST", kKycPageApplicationPath, test::jsonText(422, R"({"message": "Level is closed"})"));
  // The terms box is not ticked here, yet the server's answer is awaited below: a required
  // checkbox alone does not hold the form back.
  h.fillRequired();
  h.button("submit")->click();
  // The reply comes over the network, so the message is waited for. Its text is the one in the
  // error body, not a general one.
  QVERIFY(test::waitUntil([&] { return h.snack().has_value(); }));
  QCOMPARE(h.snack(), std::optional<QString>("Level is closed"));
  QCOMPARE(h.stack->top(), h.page);
  // The page has to be usable again after a failure, with overlay and button back to normal, so
  // that the user can retry with everything still filled in.
  QVERIFY(!h.page->busyOverlay()->isVisible() && h.button("submit")->isEnabled());
  QCOMPARE(h.button("submit")->text(), QStringLiteral("Submit verification"));
  QCOMPARE(h.find<QLineEdit>("name")->text(), QStringLiteral("  Ada Lovelace "));
  QCOMPARE(h.find<QLabel>("born/shown")->text(), QStringLiteral("2024-03-05"));
}

void KycLevelPageTest::chooseAndUploadShowsTheFileName() {
  KycPageHarness h;
  auto& server = h.backend.server;
  // The queued replies are used up in order, one per upload: first an address, then a success
  // without one, then a server error. Adding an upload to this test means adding a reply at the
  // matching place.
  server.enqueue("POST", kKycPageDocumentPath,
                 Reply::json(Json{{"data", {{"url", "https://cdn/uploads/proof <b>1.png"}}}}).after(300));
  server.enqueue("POST", kKycPageDocumentPath, Reply::json(Json{{"success", true}}));
  server.enqueue("POST", kKycPageDocumentPath, test::jsonText(500, R"({"message": "Storage is down"})"));

  h.button("proof/upload")->click();
  // The upload starts only after the asynchronous picker has answered, so the busy flag is waited
  // for. The delayed reply keeps it on long enough to be seen.
  QVERIFY(test::waitUntil([&] { return h.page->form()->isUploading("proof"); }));
  QVERIFY(!h.button("proof/upload")->isEnabled());
  QVERIFY(h.button("doc::front")->isEnabled());  // other uploads stay usable
  QVERIFY(test::waitUntil([&] { return !h.page->form()->isUploading("proof"); }));
  QVERIFY(h.button("proof/upload")->isEnabled());
  // The tile shows the last part of the address. The tag in the name is there to show that such
  // text is neither stripped nor read as markup, while the form below keeps the full address.
  QCOMPARE(h.find<KycClampedText>("proof/shown")->fullText(), QStringLiteral("proof <b>1.png"));
  QVERIFY(h.page->form()->value("proof") == Json("https://cdn/uploads/proof <b>1.png"));
  QCOMPARE(h.lookups, 1);
  const auto sent = server.requestsTo(kKycPageDocumentPath);
  QCOMPARE(sent.size(), 1);
  QVERIFY(sent.at(0).body.contains("filename=\""));
  QVERIFY(sent.at(0).body.contains("-scan-"));
  // The multipart body carries the id of the field in a part of its own, with a blank line between
  // the part's header and its value.
  QVERIFY(sent.at(0).body.contains("name=\"fieldId\"\r\n\r\nproof\r\n"));

  // No URL: orange notice, the old value stays; a failure: red notice, the same.
  h.button("proof/upload")->click();
  // This upload gets the second reply, a success that names no address. It has to end in a notice
  // and must not clear the file that is already there.
  QVERIFY(test::waitUntil([&] { return h.snack() == KycLevelForm::kNoUrl; }));
  SnackBarHost::of(&h.window)->removeAll();
  h.button("proof/upload")->click();
  QVERIFY(test::waitUntil([&] { return h.snack() == QStringLiteral("Storage is down"); }));
  // Checked once after both bad uploads: the name is still that of the first one, so neither of
  // them touched the value.
  QCOMPARE(h.find<KycClampedText>("proof/shown")->fullText(), QStringLiteral("proof <b>1.png"));

  // A cancelled picker changes nothing and sends nothing.
  SnackBarHost::of(&h.window)->removeAll();
  h.picked.reset();
  h.button("proof/upload")->click();
  // Three uploads plus the cancelled one make four picks. Waiting for the count shows that the
  // picker was really asked, since a cancelled pick leaves no other trace.
  QVERIFY(test::waitUntil([&] { return h.picks == 4; }));
  QCoreApplication::processEvents();
  // Still three requests after four picks, so the cancelled one sent nothing.
  QCOMPARE(server.countTo(kKycPageDocumentPath), 3);
  QVERIFY(!h.snack());
}

void KycLevelPageTest::identitySlotUploadAndTypeSwitch() {
  KycPageHarness h;
  // Here the address stands at the top level of the reply, not inside "data" as in the test
  // before, and it must be found there too.
  h.backend.server.on("POST", kKycPageDocumentPath, Reply::json(Json{{"url", "https://cdn/front.png"}}).after(200));
  h.button("doc::front")->click();
  QVERIFY(test::waitUntil([&] { return h.button("doc::front")->text() == QStringLiteral("Uploading…"); }));
  QVERIFY(!h.button("doc::front")->isEnabled());
  QVERIFY(test::waitUntil([&] { return h.button("doc::front")->text() == QStringLiteral("Upload"); }));
  QCOMPARE(h.find<KycClampedText>("doc::front/shown")->fullText(), QStringLiteral("front.png"));
  // The server is told the id of the slot, "front", and not the compound name "doc::front" that
  // the page uses for its widgets.
  QVERIFY(h.backend.server.requestsTo(kKycPageDocumentPath).at(0).body.contains("\r\n\r\nfront\r\n"));

  h.type(KycLevelForm::identityTextKey("doc", "number"), "P-77");
  // Index 1 is the ID card. It has no number field and adds a back side, so the first must vanish
  // and the second must appear.
  emit h.find<QComboBox>("doc/type")->activated(1);
  QVERIFY(!h.find<QLineEdit>(KycLevelForm::identityTextKey("doc", "number"))->isVisible());
  QVERIFY(h.button("doc::back")->isVisible());
  // Switching the type drops no entry: the number typed for the passport stays in the payload
  // under the ID card, and so does the photo, whose slot both types share.
  QCOMPARE(kycPageDump(h.page->form()->buildPayload()["doc"]),
           QStringLiteral(R"({"type":"id","front":"https://cdn/front.png","number":"P-77"})"));
  emit h.find<QComboBox>("doc/type")->activated(0);
  QCOMPARE(h.find<QLineEdit>(KycLevelForm::identityTextKey("doc", "number"))->text(), QStringLiteral("P-77"));
}

void KycLevelPageTest::oneLabelPerFieldAndFileNamesOnTiles() {
  KycPageHarness h(R"([
    {"id": "identity", "type": "IDENTITY", "label": "Identity document", "required": true, "identityTypes": [
      {"value": "passport", "label": "Passport", "fields": [
        {"id": "documentNumber", "type": "TEXT", "label": "Document number", "required": true},
        {"id": "front", "type": "FILE", "label": "Photo page", "required": true}]}]},
    {"id": "proof", "type": "FILE", "label": "Proof of address"}])");
  const QStringList shown = KycPageHarness::labels(h.page);
  // An exact count is needed, because a check that the label is merely present would also pass if
  // a tile repeated the label already standing above it.
  QCOMPARE(shown.count("Document number *"), 1);
  QCOMPARE(shown.count("Photo page *"), 1);
  QCOMPARE(shown.count("Proof of address"), 1);

  // The address is built from the loopback server's own base URL, so it has a host, a port and
  // several folders in front of the file name.
  const QString address = h.backend.server.baseUrl() + QStringLiteral("/uploads/kyc/1/id-front.png");
  h.backend.server.on("POST", kKycPageDocumentPath, Reply::json(Json{{"url", json::toStd(address)}}));
  h.button("identity::front")->click();
  QVERIFY(
      test::waitUntil([&] { return h.find<KycClampedText>("identity::front/shown")->fullText() == "id-front.png"; }));
  h.button("proof/upload")->click();
  QVERIFY(test::waitUntil([&] { return h.find<KycClampedText>("proof/shown")->fullText() == "id-front.png"; }));
  // The form keeps and sends the address.
  QVERIFY(h.page->form()->value("proof") == Json(json::toStd(address)));
  // All visible labels are joined and searched, so a part of the path showing up anywhere on the
  // page fails the test, not just on the two tiles.
  QVERIFY(!KycPageHarness::labels(h.page).join('\n').contains("/uploads/"));
}

void KycLevelPageTest::uploadedFileNames_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("name");
  QTest::newRow("server address") << "http://127.0.0.1:8080/uploads/kyc/1/id-front.png"
                                  << "id-front.png";
  // The name is cut out before it is decoded. Decoding first would turn %23 into "#", and the rest
  // of the name would then be taken for a fragment.
  QTest::newRow("escaped name") << "https://cdn.example.com/u/my%20scan%231.png"
                                << "my scan#1.png";
  // Everything from the question mark on belongs to the address and not to the name, so
  // "b.jpg?sig=x#top" is shown as "b.jpg".
  QTest::newRow("query and fragment") << "https://cdn/a/b.jpg?sig=x#top"
                                      << "b.jpg";
  QTest::newRow("path only") << "/uploads/kyc/7/back.png"
                             << "back.png";
  // Nothing follows the last slash, so there is no name to show. The whole address is used then,
  // which keeps the tile from looking empty.
  QTest::newRow("no name: the address itself") << "https://cdn.example.com/"
                                               << "https://cdn.example.com/";
  QTest::newRow("plain text") << "scan.png"
                              << "scan.png";
}

void KycLevelPageTest::uploadedFileNames() {
  QFETCH(QString, address);
  // QTEST compares against the "name" column of the current row, which is why that column is not
  // fetched.
  QTEST(kycUploadedFileName(address), "name");
}

void KycLevelPageTest::theWheelChangesAFieldOnlyWhileItHasFocus() {
  // The window is lower than the default so that the form is longer than its view; without
  // something to scroll this test would prove nothing.
  KycPageHarness h(kKycPageFields, "Tell us who you are.", QSize(700, 600));
  // Keyboard focus exists only in an active window, so activation has to be complete before any
  // focus is set or checked.
  h.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&h.window));
  // The focus is parked on a text field, so neither drop-down has it while the wheel turns over
  // them.
  h.find<QLineEdit>("name")->setFocus();
  QTRY_VERIFY(h.find<QLineEdit>("name")->hasFocus());
  auto* area = h.page->findChild<QScrollArea*>();
  QVERIFY(area);
  QScrollBar* bar = area->verticalScrollBar();

  for (const QString& name : {QStringLiteral("doc/type"), QStringLiteral("country")}) {
    auto* combo = h.find<QComboBox>(name);
    // The 150 px margin keeps the drop-down away from the edge of the view, so that the wheel
    // event lands on it.
    area->ensureWidgetVisible(combo, 0, 150);
    QCoreApplication::processEvents();
    const QString before = combo->currentText();
    // The widget is called "doc/type" but the form keeps its value under "doc", hence the
    // translation; the country has one name for both.
    const Json valueBefore = h.page->form()->value(name == "country" ? "country" : "doc");
    // Scrolling the page over the field: the page moves, the field stays.
    const int top = bar->value();
    // A page already at its end could not move on the wheel, and the check on the bar below would
    // then fail for the wrong reason.
    QVERIFY(top < bar->maximum());
    test::turnWheelOver(combo, -1);
    QCOMPARE(combo->currentText(), before);
    QVERIFY(h.page->form()->value(name == "country" ? "country" : "doc") == valueBefore);
    QVERIFY2(bar->value() > top, qPrintable(name));
    // A wheel turn does not give the field the focus either.
    QVERIFY((combo->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    QVERIFY(combo->focusPolicy() & Qt::ClickFocus);
  }

  // With the focus, the field takes the wheel and the page stays.
  auto* type = h.find<QComboBox>("doc/type");
  area->ensureWidgetVisible(type, 0, 150);
  type->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(type->hasFocus());
  const int top = bar->value();
  // One step down moves from "Passport" to the next entry, "ID card", and the form must follow
  // with "id". The bar must not move, or a single turn would do two things at once.
  test::turnWheelOver(type, -1);
  QCOMPARE(type->currentText(), QStringLiteral("ID card"));
  QCOMPARE(h.page->form()->selectedIdentityType(h.page->form()->level().fields->at(11)), QStringLiteral("id"));
  QCOMPARE(bar->value(), top);
}

void KycLevelPageTest::typedTextSurvivesHiding() {
  KycPageHarness h;
  h.find<QRadioButton>("pep/yes")->click();
  h.type("role", "Mayor");
  h.find<QRadioButton>("pep/no")->click();
  // Hiding a field takes it out of the payload but does not erase what was typed, so a wrong click
  // on "No" costs the user nothing.
  QVERIFY(!h.page->form()->buildPayload().contains("role"));
  h.find<QRadioButton>("pep/yes")->click();
  QCOMPARE(h.find<QLineEdit>("role")->text(), QStringLiteral("Mayor"));
  QCOMPARE(kycPageDump(h.page->form()->buildPayload()["role"]), QStringLiteral(R"("Mayor")"));
}

void KycLevelPageTest::closingWhileSubmittingShowsNothing() {
  // Both kinds of request are tried, since each has its own handling of the reply, and either
  // could reach for a page that has been closed.
  for (const bool submitting : {true, false}) {
    KycPageHarness h;
    h.backend.server.on(
        "POST", kKycPageApplicationPath,
        Reply::json(Json{{"id", "a"}, {"userId", "u"}, {"levelId", "l"}, {"status", "PENDING"}}).after(300));
    h.backend.server.on("POST", kKycPageDocumentPath, Reply::json(Json{{"url", "u"}}).after(300));
    h.fillRequired();
    if (submitting) {
      h.button("submit")->click();
    } else {
      h.button("proof/upload")->click();
    }
    // The page is left only after the server has seen the request. Closing earlier could mean that
    // nothing was under way, and the test would pass without testing anything.
    QVERIFY(h.backend.server.waitForRequests(1, 5000, submitting ? kKycPageApplicationPath : kKycPageDocumentPath));
    h.page->backButton()->setFocus();
    static_cast<QAbstractButton*>(h.page->backButton())->click();
    QCOMPARE(h.stack->depth(), 1);
    // A page left through its back button gives no value, which is different from giving false.
    QCOMPARE(test::await(std::move(*h.result)), std::nullopt);
    // The late reply has to arrive before the check, and the events it set off have to run too.
    // Looking for a message right after closing would be too early to find one.
    QVERIFY(test::waitUntil([&] { return h.backend.api->requestsInFlight() == 0; }));
    QCoreApplication::processEvents();
    QVERIFY(!h.snack());
    // A late success that closed a page once more would take away the page underneath, so the
    // depth is checked a second time.
    QCOMPARE(h.stack->depth(), 1);
  }
}

void KycLevelPageTest::datePickerShowsWhatIsTyped_data() {
  test::addDesktopScreenRows();
}

// The year typed into the picker's year editor shows as it is typed, before Enter
// applies it, and the month button shows the month's name and nothing beside it.
void KycLevelPageTest::datePickerShowsWhatIsTyped() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  // The theme is applied before the harness is built, so the page and its calendar are created
  // under it.
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  KycPageHarness h(kKycPageFields, "Tell us who you are.", window);
  QTest::mouseClick(h.find<QWidget>("born"), Qt::LeftButton);
  KycDatePickerPanel* panel = nullptr;
  QVERIFY(test::waitUntil([&] { return (panel = h.window.findChild<KycDatePickerPanel*>()) != nullptr; }));
  QCalendarWidget* calendar = panel->calendar();
  QVERIFY(test::waitUntil([&] { return calendar->isVisible(); }));
  // The harness runs on the system clock here, so the calendar opens on the current year, and the
  // year button can be recognised by its text.
  const int thisYear = QDate::currentDate().year();
  QToolButton* yearButton = nullptr;
  QToolButton* monthButton = nullptr;
  for (QToolButton* button : calendar->findChildren<QToolButton*>()) {
    if (button->text() == QString::number(thisYear)) yearButton = button;
    // The month button is told apart by its menu. Its text would not do, as the name of the month
    // changes with the locale.
    if (button->menu()) monthButton = button;
  }
  QVERIFY(yearButton && monthButton);
  auto* yearEdit = calendar->findChild<QSpinBox*>();
  QVERIFY(yearEdit);

  // Where a control of the calendar lies in a capture of the whole calendar (a
  // capture of the control alone would lose the bar's colour behind it).
  const auto areaOf = [calendar](QWidget* w) { return QRect(w->mapTo(calendar, QPoint(0, 0)), w->size()); };

  // The month button: its name, and no ink beyond it (a drop-down mark read as "December_").
  const QString month = QLocale().standaloneMonthName(calendar->monthShown());
  QCOMPARE(monthButton->text(), month);
  // The conversion gives every capture the same opaque pixel format before its colours are
  // measured.
  QImage shot = calendar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect monthArea = areaOf(monthButton);
  // The most frequent colour of the button's area is taken as its background, and what differs
  // from it counts as ink. The low threshold of 1.5 makes even a faint mark beside the name count.
  const QRect monthInk = test::inkBounds(shot, monthArea, test::dominantColor(shot, monthArea), 1.5);  // faint too
  const int monthWidth = monthButton->fontMetrics().horizontalAdvance(month);
  // The ink may be 2 px wider than the measured name: for a name of 60 px, 62 px pass and 63 px
  // fail. An empty result fails as well, or an undrawn name would slip through.
  QVERIFY2(!monthInk.isEmpty() && monthInk.width() <= monthWidth + 2,
           qPrintable(QStringLiteral("ink %1 px wide for a %2 px name").arg(monthInk.width()).arg(monthWidth)));

  // Typing a year: the digits are drawn before Enter, at their full height.
  QTest::mouseClick(yearButton, Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return yearEdit->isVisible(); }));
  // The editor is expected to open with its old year selected or cleared, so that the typed digits
  // replace it and the text is exactly "1990".
  QTest::keyClicks(yearEdit, QStringLiteral("1990"));
  QCOMPARE(yearEdit->text(), QStringLiteral("1990"));
  QCOMPARE(calendar->yearShown(), thisYear);  // not applied yet
  QCoreApplication::processEvents();
  QLineEdit* editor = yearEdit->findChild<QLineEdit*>();
  QVERIFY(editor);
  shot = calendar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The digits are looked for inside the inner line edit, but the background colour is taken from
  // the whole spin box.
  const QRect typedInk = test::inkBounds(shot, areaOf(editor), test::dominantColor(shot, areaOf(yearEdit)));
  const QRect digits = editor->fontMetrics().tightBoundingRect(QStringLiteral("1990"));
  // Compared with the bounding box of the same text, one pixel of height may be missing and a
  // fifth of the width. Digits 30 px wide must leave at least 24 px of ink, so cut-off or covered
  // digits fail.
  QVERIFY2(typedInk.height() >= digits.height() - 1 && typedInk.width() >= digits.width() * 8 / 10,
           qPrintable(QStringLiteral("\"1990\" drawn %1x%2 px in a %3 px high editor (text %4x%5)")
                          .arg(typedInk.width())
                          .arg(typedInk.height())
                          .arg(editor->height())
                          .arg(digits.width())
                          .arg(digits.height())));
  test::saveScreen(&h.window, test::desktopScreenName(QStringLiteral("kyc_date_picker_year_typed"), window, dark));

  QTest::keyClick(yearEdit, Qt::Key_Return);
  QCOMPARE(calendar->yearShown(), 1990);
  // Once the year is applied the editor gives way to the button again, which now carries the new
  // year.
  QVERIFY(test::waitUntil([&] { return yearButton->isVisible() && yearButton->text() == QStringLiteral("1990"); }));
  BottomSheet::containing(panel)->dismiss();
}

namespace {

// The day a calendar lights: the day number and the weekday heading of its one
// selected cell; empty when no cell or more than one is lit.
std::pair<QString, QString> kycLitDay(const QCalendarWidget* calendar) {
  // The calendar draws its days with an item view of its own, and the lit day is read from that
  // view's selection. Asking the calendar for its selected date would not show whether the right
  // cell is lit.
  const auto* view = calendar->findChild<QAbstractItemView*>();
  const QModelIndexList lit = view->selectionModel()->selectedIndexes();
  if (lit.size() != 1) return {};
  // Row 0 of the view's model holds the weekday headings, so the column of the lit cell gives its
  // weekday. For 17 December 1990 the answer is "17" with "Mon"; the right number in a shifted
  // column would be noticed.
  return {lit[0].data().toString(), view->model()->index(0, lit[0].column()).data().toString()};
}

}  // namespace

void KycLevelPageTest::datePickerTakesTheTypedYear_data() {
  QTest::addColumn<QLocale>("windowLocale");
  QTest::addColumn<QLocale>("defaultLocale");
  QTest::addColumn<QDate>("today");
  QTest::addColumn<int>("year");
  QTest::addColumn<QDate>("picked");
  const QLocale sundayFirst(QLocale::English, QLocale::UnitedStates);
  const QLocale mondayFirst(QLocale::English, QLocale::UnitedKingdom);
  // The window's locale differs from the one the picker is made under, as in the app.
  QTest::newRow("sunday first") << sundayFirst << QLocale::c() << QDate(2026, 12, 17) << 1990 << QDate(1990, 12, 17);
  // The two locales are crossed in each row: a picker that followed the default locale instead of
  // the window's would start its weeks on the wrong day.
  QTest::newRow("monday first") << mondayFirst << sundayFirst << QDate(2026, 12, 17) << 1990 << QDate(1990, 12, 17);
  // 1990 has no 29 February, so the day falls back to the 28th and does not spill over into March.
  QTest::newRow("29 february into a common year")
      << sundayFirst << QLocale::c() << QDate(2024, 2, 29) << 1990 << QDate(1990, 2, 28);
  // 1996 is a leap year, so here the 29th must survive the change of year.
  QTest::newRow("29 february into a leap year")
      << mondayFirst << sundayFirst << QDate(2024, 2, 29) << 1996 << QDate(1996, 2, 29);
}

// The picker lights the day it will give, under either first day of the week; a
// year typed into its year editor moves that day into the year (the last day of
// February for the 29th in a common year), and OK gives it.
void KycLevelPageTest::datePickerTakesTheTypedYear() {
  QFETCH(QLocale, windowLocale);
  QFETCH(QLocale, defaultLocale);
  QFETCH(QDate, today);
  QFETCH(int, year);
  QFETCH(QDate, picked);
  // A default-constructed locale is a copy of the current default, so this line must stay ahead of
  // the call that changes it.
  const QLocale oldDefault;
  QLocale::setDefault(defaultLocale);
  // The guard also runs when a failed check leaves the test early. It is declared before the
  // harness, so the harness is torn down first.
  const auto restore = qScopeGuard([&] { QLocale::setDefault(oldDefault); });
  // Noon lies far from midnight on either side, so the clock's moment falls on the intended day in
  // local time.
  ManualClock clock(QDateTime(today, QTime(12, 0)).toMSecsSinceEpoch());
  KycPageHarness h(kKycPageFields, "Tell us who you are.", QSize(1280, 800), clock);
  // The locale is set after the page is built and before the picker opens, so the picker has to
  // take it from the window when it is opened.
  h.window.setLocale(windowLocale);

  QTest::mouseClick(h.find<QWidget>("born"), Qt::LeftButton);
  KycDatePickerPanel* panel = nullptr;
  QVERIFY(test::waitUntil([&] { return (panel = h.window.findChild<KycDatePickerPanel*>()) != nullptr; }));
  QCalendarWidget* calendar = panel->calendar();
  QVERIFY(test::waitUntil([&] { return calendar->isVisible(); }));
  QCOMPARE(calendar->firstDayOfWeek(), windowLocale.firstDayOfWeek());
  const auto litOf = [calendar](QDate day) {
    return std::pair(QString::number(day.day()), calendar->locale().dayName(day.dayOfWeek(), QLocale::ShortFormat));
  };
  QCOMPARE(calendar->selectedDate(), today);
  // The selected date and the lit cell are checked separately, since the calendar could hold the
  // right day and light another one.
  QCOMPARE(kycLitDay(calendar), litOf(today));

  QToolButton* yearButton = nullptr;
  for (QToolButton* button : calendar->findChildren<QToolButton*>()) {
    if (button->text() == QString::number(today.year())) yearButton = button;
  }
  QVERIFY(yearButton);
  auto* yearEdit = calendar->findChild<QSpinBox*>();
  QTest::mouseClick(yearButton, Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return yearEdit->isVisible(); }));
  QTest::keyClicks(yearEdit, QString::number(year));
  QTest::keyClick(yearEdit, Qt::Key_Return);
  QCOMPARE(calendar->yearShown(), year);
  QCOMPARE(calendar->monthShown(), picked.month());
  QCOMPARE(calendar->selectedDate(), picked);
  QCOMPARE(kycLitDay(calendar), litOf(picked));

  // A month back and forth again: the picked day goes along, never left on a month not shown.
  auto* back = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
  // These are the object names Qt itself gives to the arrow buttons inside its calendar widget;
  // the test depends on them, which is why both lookups are verified.
  auto* forth = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
  QVERIFY(back && forth);
  // The rows are chosen so that the trip ends where it began: 17 December goes to 17 November and
  // back, and 29 February 1996 to 29 January and back. A 31st would not return, as a shorter month
  // would cut it.
  QTest::mouseClick(back, Qt::LeftButton);
  QCOMPARE(calendar->selectedDate(), picked.addMonths(-1));
  QCOMPARE(kycLitDay(calendar), litOf(picked.addMonths(-1)));
  QTest::mouseClick(forth, Qt::LeftButton);
  QCOMPARE(calendar->selectedDate(), picked);

  QTest::mouseClick(panel->okButton(), Qt::LeftButton);
  const QString iso = picked.toString(Qt::ISODate);
  // The form gets the day first and the label is checked after it, each with its own wait, as both
  // change after the sheet has closed.
  QVERIFY(test::waitUntil([&] { return h.page->form()->value("born") == Json(json::toStd(iso)); }));
  QVERIFY(test::waitUntil([&] { return h.find<QLabel>("born/shown")->text() == iso; }));
}

namespace {

// The colour of the strongest ink of a label: what its text is drawn in.
QColor kycInkOf(QLabel* label) {
  // Smoothed edges mix the text colour with the background, so the pixel with the strongest
  // contrast comes closest to the true text colour.
  const QImage shot = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor behind = test::dominantColor(shot, shot.rect());
  QColor ink = behind;
  // A contrast of 1 means two equal colours. A label without any ink therefore gives back its
  // background colour.
  double best = 1;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QColor pixel = QColor::fromRgb(shot.pixel(x, y));
      if (const double c = test::contrastRatio(pixel, behind); c > best) {
        best = c;
        ink = pixel;
      }
    }
  }
  return ink;
}

// The date picker on screen (a closed one goes later).
KycDatePickerPanel* kycShownDatePicker(const QWidget& window) {
  // A closed panel may still be a child of the window when the next one opens, so the visible one
  // is searched for instead of taking the first child found.
  for (KycDatePickerPanel* panel : window.findChildren<KycDatePickerPanel*>()) {
    if (panel->isVisible()) return panel;
  }
  return nullptr;
}

// Opens the date field's picker and waits until its calendar shows.
QCalendarWidget* kycOpenDatePicker(const KycPageHarness& h, KycDatePickerPanel** panel) {
  QTest::mouseClick(h.find<QWidget>("born"), Qt::LeftButton);
  // On a timeout the panel pointer is left null and null is returned. The test macros cannot be
  // used in a function that returns a value, so callers have to check the result themselves.
  if (!test::waitUntil([&] { return (*panel = kycShownDatePicker(h.window)) != nullptr; })) return nullptr;
  QCalendarWidget* calendar = (*panel)->calendar();
  return test::waitUntil([&] { return calendar->isVisible(); }) ? calendar : nullptr;
}

}  // namespace

void KycLevelPageTest::datePickerOpensOnTheHeldDay_data() {
  test::addDesktopScreenRows();
}

// A date of birth picked once (its year typed, as a trader does) is where the
// picker opens again: its month and year shown, its day lit, and OK without a
// change keeps it. The picked day is drawn as a value, not in the prompt's grey.
void KycLevelPageTest::datePickerOpensOnTheHeldDay() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const auto light = qScopeGuard([] { AppThemeHost::instance().apply(AppThemes::lightTheme()); });
  const QDate today(2026, 12, 17);
  const QDate born(1990, 12, 17);
  ManualClock clock(QDateTime(today, QTime(12, 0)).toMSecsSinceEpoch());
  KycPageHarness h(kKycPageFields, "Tell us who you are.", window, clock);
  auto* shown = h.find<QLabel>("born/shown");
  // The prompt's colour has to be measured now, while the field is empty; once a day is picked
  // there is no prompt left to compare with.
  const QColor prompt = kycInkOf(shown);

  KycDatePickerPanel* panel = nullptr;
  QCalendarWidget* calendar = kycOpenDatePicker(h, &panel);
  QVERIFY(calendar);
  QCOMPARE(calendar->selectedDate(), today);  // an empty field opens on today
  QToolButton* yearButton = nullptr;
  for (QToolButton* button : calendar->findChildren<QToolButton*>()) {
    if (button->text() == QString::number(today.year())) yearButton = button;
  }
  QVERIFY(yearButton);
  auto* yearEdit = calendar->findChild<QSpinBox*>();
  QTest::mouseClick(yearButton, Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return yearEdit->isVisible(); }));
  QTest::keyClicks(yearEdit, QString::number(born.year()));
  QTest::keyClick(yearEdit, Qt::Key_Return);
  QTest::mouseClick(panel->okButton(), Qt::LeftButton);
  const QString iso = born.toString(Qt::ISODate);
  QVERIFY(test::waitUntil([&] { return shown->text() == iso; }));
  // The first picker must be off the screen before the second is opened, or the search for a
  // visible panel could find the old one.
  QVERIFY(test::waitUntil([&] { return !kycShownDatePicker(h.window); }));

  // Drawn as a value: in the theme's text colour, as a typed field shows its text.
  const QColor value = kycInkOf(shown);
  const QColor text = GlobalThemeExtensions(shown).textPrimary();
  // Identical colours give 1, so 1.25 asks for nearly the same colour while allowing for smoothed
  // text. The next check demands at least some distance from the prompt, so a prompt close to the
  // text colour cannot hide a mistake.
  QVERIFY2(
      test::contrastRatio(value, text) < 1.25,
      qPrintable(
          QStringLiteral("the day drawn in %1 (prompt %2, text %3)").arg(value.name(), prompt.name(), text.name())));
  QVERIFY2(test::contrastRatio(value, prompt) > 1.5, qPrintable(value.name() + " against " + prompt.name()));

  // Opened again: on the held day, lit, on its month and year.
  calendar = kycOpenDatePicker(h, &panel);
  QVERIFY(calendar);
  QCOMPARE(calendar->selectedDate(), born);
  QCOMPARE(calendar->yearShown(), born.year());
  QCOMPARE(calendar->monthShown(), born.month());
  // The form holds the day only as text, so a lit 17 on a Monday shows that the text was read back
  // into the right month and year.
  QCOMPARE(kycLitDay(calendar),
           std::pair(QString::number(born.day()), calendar->locale().dayName(born.dayOfWeek(), QLocale::ShortFormat)));
  test::saveScreen(&h.window, test::desktopScreenName(QStringLiteral("kyc_date_picker_reopened"), window, dark));

  // OK with no change keeps the day.
  QTest::mouseClick(panel->okButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return !kycShownDatePicker(h.window); }));
  // The value is compared after the sheet has closed, so an OK that reset the day to today or
  // cleared it would be noticed here.
  QVERIFY(h.page->form()->value("born") == Json(json::toStd(iso)));
  QCOMPARE(shown->text(), iso);
  h.page->findChild<QScrollArea*>()->ensureWidgetVisible(shown);
  test::saveScreen(&h.window, test::desktopScreenName(QStringLiteral("kyc_date_field_picked"), window, dark));
}

void KycLevelPageTest::datePickerTakesTheDayShownOnEnter_data() {
  QTest::addColumn<int>("year");  // typed into the year editor; 0 leaves it closed
  QTest::addColumn<int>("yearKey");
  QTest::addColumn<int>("dayKey");  // pressed on the days before Enter; 0 for none
  QTest::addColumn<QDate>("picked");
  // The clock stands on 17 March 2026 for all rows, so a typed year keeps that day and month: 1990
  // gives 17 March 1990.
  QTest::newRow("year typed and entered") << 1990 << int(Qt::Key_Return) << 0 << QDate(1990, 3, 17);
  QTest::newRow("year entered with the keypad") << 1985 << int(Qt::Key_Enter) << 0 << QDate(1985, 3, 17);
  // The arrow is pressed after the year was entered and must step from the new date, 17 March
  // 1990, to the 16th. Had the editor kept the keys, the day would not move.
  QTest::newRow("year typed, then a day before")
      << 1990 << int(Qt::Key_Return) << int(Qt::Key_Left) << QDate(1990, 3, 16);
  // No year is typed here, so the arrow works on the day the picker opened with: 17 March 2026
  // becomes the 18th.
  QTest::newRow("a day after, from the keyboard") << 0 << 0 << int(Qt::Key_Right) << QDate(2026, 3, 18);
}

// The date picker from the keyboard, each key going where the focus is: the
// picker opens with the keys on its days, a year typed and entered hands them
// back to the days, and Enter there takes the day shown.
void KycLevelPageTest::datePickerTakesTheDayShownOnEnter() {
  QFETCH(int, year);
  QFETCH(int, yearKey);
  QFETCH(int, dayKey);
  QFETCH(QDate, picked);
  const QDate today(2026, 3, 17);
  ManualClock clock(QDateTime(today, QTime(12, 0)).toMSecsSinceEpoch());
  KycPageHarness h(kKycPageFields, "Tell us who you are.", QSize(1280, 800), clock);
  // Without an active window the application reports no focus widget, and each key press below
  // would fail for that reason alone.
  h.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&h.window));
  // The key goes to whichever widget has the focus, as with a real keyboard. Sending it straight
  // to the calendar would hide a picker that leaves the focus elsewhere.
  const auto press = [](int key) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key(key));
  };
  // Names the widget that holds the focus, for the failure messages only: a button by its text,
  // anything else by its class.
  const auto focusText = [] {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return QStringLiteral("nothing");
    if (auto* button = qobject_cast<QAbstractButton*>(focus)) return "the \"" + button->text() + "\" button";
    return QString::fromLatin1(focus->metaObject()->className());
  };

  KycDatePickerPanel* panel = nullptr;
  QCalendarWidget* calendar = kycOpenDatePicker(h, &panel);
  QVERIFY(calendar);
  QVERIFY2(test::waitUntil([&] { return calendar->isAncestorOf(QApplication::focusWidget()); }),
           qPrintable("the picker opened with the keys going to " + focusText()));
  if (year != 0) {
    QToolButton* yearButton = nullptr;
    for (QToolButton* button : calendar->findChildren<QToolButton*>()) {
      if (button->text() == QString::number(today.year())) yearButton = button;
    }
    QVERIFY(yearButton);
    QTest::mouseClick(yearButton, Qt::LeftButton);
    auto* yearEdit = calendar->findChild<QSpinBox*>();
    QVERIFY(test::waitUntil([&] { return yearEdit->hasFocus(); }));
    // The focus widget is asked for again for each digit, so an editor that lost the focus halfway
    // would end up with an incomplete year.
    for (const QChar digit : QString::number(year)) QTest::keyClick(QApplication::focusWidget(), digit.toLatin1());
    press(yearKey);
    QVERIFY(!yearEdit->isVisible());
    // After Enter the hidden editor must not leave the keys with a button or with nothing, or the
    // next Enter would not reach the days.
    QVERIFY2(calendar->isAncestorOf(QApplication::focusWidget()),
             qPrintable("after the year, the keys go to " + focusText()));
  }
  if (dayKey != 0) press(dayKey);
  QCOMPARE(calendar->selectedDate(), picked);
  press(Qt::Key_Return);
  const QString iso = picked.toString(Qt::ISODate);
  // The same key that applied the year now has to close the sheet, because this time it is pressed
  // on the days.
  QVERIFY2(test::waitUntil([&] { return !kycShownDatePicker(h.window); }),
           qPrintable("Enter left the picker open, the keys going to " + focusText()));
  QVERIFY(test::waitUntil([&] { return h.find<QLabel>("born/shown")->text() == iso; }));
  QVERIFY(h.page->form()->value("born") == Json(json::toStd(iso)));
}

void KycLevelPageTest::dropDownsShowTheirArrow_data() {
  test::addDesktopScreenRows();
}

// The country, nothing chosen yet, and the document type, chosen, are drop-downs
// at a glance: each carries its arrow, unlike the text fields around them.
void KycLevelPageTest::dropDownsShowTheirArrow() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const auto light = qScopeGuard([] { AppThemeHost::instance().apply(AppThemes::lightTheme()); });
  KycPageHarness h(kKycPageFields, "Tell us who you are.", window);
  auto* country = h.find<QComboBox>("country");
  auto* type = h.find<QComboBox>("doc/type");
  QVERIFY(country && type);
  // The two drop-downs stand for the two states, one without a choice and one with, so an arrow
  // drawn in just one of them is noticed.
  QCOMPARE(country->currentIndex(), -1);
  QCOMPARE(type->currentText(), QStringLiteral("Passport"));
  // The helper names the drop-downs that lack an arrow, so the failure message says which ones
  // they are.
  const QStringList plain = test::dropDownsWithoutArrow(h.page);
  QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral("; "))));
  auto* scroll = h.page->findChild<QScrollArea*>();
  // The margin of 200 px keeps some of the neighbouring fields in the picture, since the arrow is
  // meant to set a drop-down apart from them.
  scroll->ensureWidgetVisible(country, 0, 200);
  test::saveScreen(&h.window, test::desktopScreenName(QStringLiteral("kyc_country_drop_down"), window, dark));
  scroll->ensureWidgetVisible(type, 0, 200);
  test::saveScreen(&h.window, test::desktopScreenName(QStringLiteral("kyc_document_type_drop_down"), window, dark));
}

void KycLevelPageTest::controlsStandOut_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

// Every field, button and choice, chosen or not, reads at 3:1 or more against
// what lies behind it.
void KycLevelPageTest::controlsStandOut() {
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  // The window is much taller than the default 900 px, which brings far more of the long form into
  // view for the check.
  KycPageHarness h(kKycPageFields, "Tell us who you are.", QSize(700, 2300));
  // A "yes" brings out the conditional field and leaves one radio button chosen and one not, so
  // both looks are measured.
  h.find<QRadioButton>("pep/yes")->click();
  const QStringList faint = test::faintControls(&h.window);
  QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
}

void KycLevelPageTest::screens_data() {
  test::addKycScreenRows();
}

void KycLevelPageTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  // Theme and width go into the file name, so the rows do not overwrite each other's pictures: the
  // dark theme at a width of 700 gives "_dark_700".
  const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
  KycPageHarness h(kKycPageFields, "Tell us who you are.", QSize(width, 2300));
  // Both replies are held back for 400 ms, so the uploading and the submitting state last long
  // enough to be captured.
  h.backend.server.on("POST", kKycPageDocumentPath,
                      Reply::json(Json{{"url", "https://cdn.example.com/u/1.png"}}).after(400));
  h.backend.server.on(
      "POST", kKycPageApplicationPath,
      Reply::json(Json{{"id", "a"}, {"userId", "u"}, {"levelId", "l"}, {"status", "PENDING"}}).after(400));
  h.type("name", "Ada Lovelace");
  h.find<QRadioButton>("pep/yes")->click();
  h.type("role", "Member of parliament");
  h.find<QPushButton>("markets/crypto")->click();
  h.find<QCheckBox>("terms")->click();
  // The saved file is loaded again from the path that comes back, which shows that a readable
  // picture was written.
  QVERIFY(!QImage(test::saveScreen(&h.window, "kyc_level_form" + suffix)).isNull());

  h.button("proof/upload")->click();
  QVERIFY(test::waitUntil([&] { return h.page->form()->isUploading("proof"); }));
  QVERIFY(!QImage(test::saveScreen(&h.window, "kyc_level_form_uploading" + suffix)).isNull());
  // The upload has to finish before the rest is filled in, so the last picture shows the
  // submission and not a leftover upload.
  QVERIFY(test::waitUntil([&] { return !h.page->form()->isUploading("proof"); }));

  h.fillRequired();
  h.button("submit")->click();
  QVERIFY(h.page->busyOverlay()->isVisible());
  QVERIFY(!QImage(test::saveScreen(&h.window, "kyc_level_form_submitting" + suffix)).isNull());
  // Waiting until the page has closed lets the submission run to its end, so a reply that was not
  // accepted fails the row.
  QVERIFY(test::waitUntil([&] { return h.stack->depth() == 1; }));
}
