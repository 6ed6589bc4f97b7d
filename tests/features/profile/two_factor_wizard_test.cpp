/*
 * Drives the two-factor setup page with simulated clicks and key presses against a loopback HTTP
 * backend, and checks both what the page shows and the JSON bodies it posts. Most tests build a
 * Wizard, register replies for the secret and verify endpoints, and walk the steps in order:
 * choose a method, set up, verify, done. A reply has to be registered before the click that
 * triggers its request. Answers arrive asynchronously and steps slide in, so tests wait on the
 * page's model before going on. The QR decoder is tested on its own, without a page.
 */
#include "features/profile/two_factor_wizard_test.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/widgets/back_app_bar.h"
#include "core/widgets/ink_surface.h"
#include "features/profile/account_pages_harness.h"
#include "features/profile/presentation/models/two_factor_setup_model.h"
#include "features/profile/presentation/pages/two_factor_setup_page.h"
#include "features/profile/presentation/utils/two_factor_qr_image.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

// The enum is unscoped so that a value goes straight into methodCard() and into the int column of
// the text table, from which it is cast back. The numbers therefore have to match the ones by
// which the page looks up its method cards.
enum WizardMethod { app = 0, sms = 1, email = 2 };

// Puts the setup page on top of a harness's page stack. The harness is built in the initialiser
// list because the page needs its bloc, and the page pointer is only kept for access: nothing here
// deletes it. The width lets screens() try a second window layout.
struct Wizard {
  explicit Wizard(int width = 700) : h(test::bareProfile(), width) {
    page = h.push(new TwoFactorSetupPage(h.twoFactorBloc()));
  }
  void choose(WizardMethod m) { QTest::mouseClick(page->methodCard(m), Qt::LeftButton); }
  // Waits for both the model's step and the end of the slide, since the model can already be on
  // the new step while the page is still moving. It gives up after 5 seconds and returns false, so
  // callers wrap it in QVERIFY.
  bool reaches(int step) {
    return test::waitUntil([&] { return page->model()->step() == step && !page->isSliding(); }, 5000);
  }
  // Character i goes into box i, starting from the first box, so a short code such as "123"
  // touches only boxes 0 to 2. The code must not be longer than the row of boxes.
  void typeCode(const QString& code) {
    for (int i = 0; i < code.size(); ++i) test::type(page->codeBox(i), code.mid(i, 1));
  }
  // Continue, answered with `secret`, then "I've Set It Up".
  bool reachVerify(WizardMethod m, const QString& secret = "S1") {
    // The secret reply is queued before Continue is pressed, so it is there when the request comes
    // in. No verify reply is set here; a test that goes on to press Verify has to register its
    // own.
    h.server().enqueue("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer(secret)));
    choose(m);
    page->continueButton()->click();
    if (!reaches(TwoFactorSetupModel::setUp)) return false;
    page->setUpButton()->click();
    return reaches(TwoFactorSetupModel::verify);
  }

  test::AccountPagesHarness h;
  TwoFactorSetupPage* page = nullptr;
};

// The code an authenticator shows for `secret` (any function of the secret does here).
QString authenticatorCode(const QString& secret) {
  // Each digit comes from one byte of the hash, so the code length can be at most the 32 bytes of
  // SHA-256. The cast to quint8 matters because char may be signed and a negative remainder would
  // not give a digit: byte 0x9F is 159, and 159 % 10 gives '9'.
  const QByteArray hash = QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
  QString code;
  for (int i = 0; i < TwoFactorSetupModel::kCodeLength; ++i) code += QChar(u'0' + quint8(hash[i]) % 10);
  return code;
}

// A server that, as many do, issues a new secret on every request, and enables
// the latest one it issued for a code made from that secret.
struct SecretPerRequestServer {
  // Both handlers capture this, so the object has to stay at its address and alive for as long as
  // requests can arrive. The issued list is the state they share: the secret handler adds to it
  // and the verify handler accepts only its last entry.
  explicit SecretPerRequestServer(backend::LoopbackBackend& server) {
    server.on("POST", test::kOtpSecretPath, [this](const backend::RecordedRequest&) {
      // The number is taken from the list size before the append, so the first request gets
      // SECRET1NUMBER and the second SECRET2NUMBER. A test can tell from the text alone which
      // request a secret came from.
      issued.append(QStringLiteral("SECRET%1NUMBER").arg(issued.size() + 1));
      return Reply::json(test::secretAnswer(issued.last()));
    });
    server.on("POST", test::kOtpVerifyPath, [this](const backend::RecordedRequest& request) {
      const Json body = request.json();
      const QString secret = json::text(json::find(body, "secret"));
      // The empty check has to come first, because last() must not be called on an empty list.
      // After that the secret must be the newest one and the code must be derived from that same
      // secret, or the answer is a 400.
      if (issued.isEmpty() || secret != issued.last() ||
          json::text(json::find(body, "otp")) != authenticatorCode(secret))
        return Reply::json(Json{{"message", "Invalid verification code"}}, 400);
      enabled = secret;
      return Reply::json(Json{{"message", "Two-factor authentication enabled"}});
    });
  }
  QStringList issued;
  // Stays empty until a verify request is accepted, then holds the secret that was enabled.
  QString enabled;
};

}  // namespace

void TwoFactorWizardTest::continueNeedsAMethodAndThePhoneTextGoesWithEveryMethod() {
  Wizard w;
  w.h.server().on("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("S1")));
  QVERIFY(!w.page->continueButton()->isEnabled());
  QVERIFY(!w.page->phoneField()->isVisible());
  w.choose(sms);
  QVERIFY(w.page->continueButton()->isEnabled());
  QVERIFY(w.page->phoneField()->isVisible());
  // The number is typed while SMS is chosen and the field is visible; the switch to the app method
  // below then hides the field without clearing its text.
  test::type(w.page->phoneField(), "+447700900123");
  w.choose(app);
  QVERIFY(!w.page->phoneField()->isVisible());
  w.page->continueButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::setUp));
  // The body names the app method and still carries the number. The inner parentheses around the
  // Json keep its commas from splitting the macro's argument.
  QVERIFY(w.h.bodiesTo(test::kOtpSecretPath) == QList<Json>{(Json{{"type", "APP"}, {"phoneNumber", "+447700900123"}})});
}

void TwoFactorWizardTest::aWholeSetupVerifiesWithTheSecretShown() {
  Wizard w;
  SecretPerRequestServer server(w.h.server());
  w.choose(app);
  w.page->continueButton()->click();
  // Checked right after the click, with the request still open: Continue shows that it is busy but
  // stays pressable. The tests with two presses of Continue depend on this.
  QVERIFY(w.page->continueButton()->isBusy() && w.page->continueButton()->isEnabled());
  QVERIFY(w.reaches(TwoFactorSetupModel::setUp));
  QVERIFY(w.page->qrSection()->isVisible());
  QVERIFY(!w.page->qrImageLabel()->pixmap().isNull());
  QVERIFY(w.page->secretSection()->isVisible());
  QVERIFY(!w.page->codeSentPanel()->isVisible());

  // The user's authenticator takes the secret shown on this step.
  w.page->copySecretButton()->click();
  // The clipboard is shared by the whole process, so it is read once and cleared before the
  // comparison. A failed QCOMPARE returns at once and would otherwise leave the secret there.
  const QString held = QGuiApplication::clipboard()->text();
  QGuiApplication::clipboard()->clear();
  QCOMPARE(held, QString("SECRET1NUMBER"));
  w.page->setUpButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::verify));
  // The code is computed from the copied text, not from the server's list, so the step succeeds
  // only if the secret shown is the one the server issued last and the one the page sends.
  w.typeCode(authenticatorCode(held));
  w.page->verifyButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::done));
  QVERIFY(w.page->completeButton()->isVisible());
  QCOMPARE(server.enabled, held);

  // "I've Set It Up" asks for nothing; the code goes with the secret shown.
  QVERIFY(w.h.bodiesTo(test::kOtpSecretPath) == QList<Json>{(Json{{"type", "APP"}, {"phoneNumber", ""}})});
  QVERIFY(w.h.bodiesTo(test::kOtpVerifyPath) ==
          QList<Json>{
              (Json{{"secret", json::toStd(held)}, {"otp", json::toStd(authenticatorCode(held))}, {"type", "APP"}})});

  w.page->completeButton()->click();
  // Depth 1 means the setup page has left the stack and only the page beneath it remains.
  QVERIFY(test::waitUntil([&] { return w.h.stack->depth() == 1; }));
}

void TwoFactorWizardTest::aLateAnswerAfterSetUpKeepsTheShownSecret() {
  Wizard w;
  w.h.server().on("POST", test::kOtpVerifyPath, Reply::json(Json::object()));
  w.h.server().enqueue("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("SHOWN")));
  w.h.server().enqueue("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("LATE")).after(1500));
  w.choose(app);
  w.page->continueButton()->click();
  w.page->continueButton()->click();  // a double press
  // Waits for the step alone and not for the slide, so that the test moves on to the code step
  // well before the late answer.
  QVERIFY(test::waitUntil([&] { return w.page->model()->step() == TwoFactorSetupModel::setUp; }));
  QCOMPARE(w.page->model()->secret(), QString("SHOWN"));
  w.page->setUpButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::verify));
  // The late answer arrives on the code step.
  QVERIFY(w.h.server().waitForRequests(2, 5000, test::kOtpSecretPath));
  // The server having seen two requests does not mean that the client has handled the second
  // answer. Waiting until no request is in flight, and then running the pending events, makes sure
  // the late secret had its chance to do harm before the checks below.
  QVERIFY(test::waitUntil([&] { return w.h.profile.backend.api->requestsInFlight() == 0; }));
  QCoreApplication::processEvents();
  QCOMPARE(w.page->model()->step(), int(TwoFactorSetupModel::verify));
  QCOMPARE(w.page->model()->secret(), QString("SHOWN"));
  w.typeCode("123456");
  w.page->verifyButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::done));
  // The body is checked as well as the model, because the secret that is sent is the one that has
  // to match the user's authenticator.
  QVERIFY(w.h.bodiesTo(test::kOtpVerifyPath).at(0)["secret"] == "SHOWN");
}

void TwoFactorWizardTest::setUpAndVerifyTexts_data() {
  QTest::addColumn<int>("method");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("instructions");
  QTest::addColumn<QString>("verifyLine");
  // An empty sentLine marks a method that shows no code-sent panel; the test takes the panel's
  // expected visibility from it.
  QTest::addColumn<QString>("sentLine");
  QTest::newRow("app") << int(app) << "Setup Authenticator App"
                       << "Scan the QR code below with your authenticator app or enter the secret key manually."
                       << "Enter the 6-digit code from your authenticator app"
                       << "";
  QTest::newRow("sms") << int(sms) << "Setup SMS"
                       << "We'll send a verification code to your registered phone number."
                       << "Enter the 6-digit code from your sms"
                       << "We've sent a verification code to your phone number.";
  QTest::newRow("email") << int(email) << "Setup Email"
                         << "We'll send a verification code to your registered email address."
                         << "Enter the 6-digit code from your email"
                         << "We've sent a verification code to your email address.";
}

void TwoFactorWizardTest::setUpAndVerifyTexts() {
  QFETCH(int, method);
  Wizard w;
  w.h.server().on("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("S1")));
  w.choose(WizardMethod(method));
  w.page->continueButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::setUp));
  // QTEST compares the value with the named column of the current row, so no QFETCH is needed for
  // these three texts.
  QTEST(w.page->setUpTitle(), "title");
  QTEST(w.page->setUpInstructions(), "instructions");
  // The code step's line is read while the page still stands on the set-up step, so its text has
  // to be filled in by then.
  QTEST(w.page->verifyLine(), "verifyLine");
  QFETCH(QString, sentLine);
  QCOMPARE(w.page->codeSentPanel()->isVisible(), !sentLine.isEmpty());
  if (!sentLine.isEmpty()) {
    // The answer carried a QR image and a secret for these methods too. That both sections stay
    // hidden shows that the chosen method decides, not the content of the answer.
    QVERIFY(!w.page->qrSection()->isVisible() && !w.page->secretSection()->isVisible());
    bool found = false;
    // One label with exactly this text is enough; other labels in the panel do not matter.
    for (auto* l : w.page->codeSentPanel()->findChildren<QLabel*>()) found |= l->text() == sentLine;
    QVERIFY(found);
  }
}

void TwoFactorWizardTest::anAppAnswerWithoutQrShowsOnlyTheInstructions() {
  Wizard w;
  // The nullopt leaves the QR image out while the secret S1 is still sent. The checks below expect
  // the secret section to be hidden along with the QR section, and the step to remain passable
  // through its button.
  w.h.server().on("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("S1", std::nullopt)));
  w.choose(app);
  w.page->continueButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::setUp));
  QVERIFY(!w.page->qrSection()->isVisible());
  QVERIFY(!w.page->secretSection()->isVisible());
  QVERIFY(!w.page->codeSentPanel()->isVisible());
  QVERIFY(w.page->setUpButton()->isVisible());
  QCOMPARE(w.page->setUpInstructions(),
           QString("Scan the QR code below with your authenticator app or enter the secret key manually."));
}

void TwoFactorWizardTest::qrTexts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("decodes");
  const QString png = test::qrBase64();
  QTest::newRow("bare base64") << png << true;
  QTest::newRow("data prefix") << "data:image/png;base64," + png << true;
  // Only the first prefix is taken off, so the second one stays in the text and spoils the
  // decoding.
  QTest::newRow("prefix only once removed") << "data:image/png;base64,data:image/png;base64," + png << false;
  QTest::newRow("not base64") << "not a picture!" << false;
  // This is valid base64, so it passes the text stage, but the bytes it yields are not an image.
  QTest::newRow("base64 of text") << QString::fromLatin1(QByteArray("hello world").toBase64()) << false;
  QTest::newRow("empty") << "" << false;
  // The text starts with a good picture, so the row fails on length alone: kTwoFactorQrMaxBase64
  // added characters exceed the limit whatever the length of the picture.
  QTest::newRow("over the size limit") << png + QString(kTwoFactorQrMaxBase64, 'A') << false;
  // One pixel over the allowed side, the smallest size that has to be refused.
  QTest::newRow("image too large") << test::qrBase64(kTwoFactorQrMaxSide + 1) << false;
  // A GIF whose screen is 8x0 and whose one frame is 8x13568: it reported a size
  // that passed the cap and then decoded far past it.
  QTest::newRow("GIF with a zero side") << QStringLiteral("R0lGODlhCAAAAAAAACwAAAAACAAANYAAAAD///8CASwAOw==") << false;
  // The same GIF bytes again: the type named in the prefix must not get them past the checks.
  QTest::newRow("GIF behind the PNG prefix")
      << QStringLiteral("data:image/png;base64,R0lGODlhCAAAAAAAACwAAAAACAAANYAAAAD///8CASwAOw==") << false;
}

void TwoFactorWizardTest::qrTexts() {
  QFETCH(QString, text);
  QFETCH(bool, decodes);
  const QImage image = decodeTwoFactorQr(text);
  QCOMPARE(!image.isNull(), decodes);
  // With and without the prefix, the same image.
  if (decodes) QCOMPARE(image, decodeTwoFactorQr(test::qrBase64()));
}

void TwoFactorWizardTest::codeBoxesMoveFocus_data() {
  QTest::addColumn<int>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("focused");
  // Row names count the boxes from 1 and the columns from 0, so "box 1" is index 0 and "box 6" is
  // index 5. The rows cover both ends, where there is no box to move on or back to.
  QTest::newRow("digit in box 1 moves on") << 0 << "4" << 1;
  QTest::newRow("digit in box 6 stays") << 5 << "4" << 5;
  QTest::newRow("clearing box 1 stays") << 0 << "" << 0;
  QTest::newRow("clearing box 4 goes back") << 3 << "" << 2;
}

void TwoFactorWizardTest::codeBoxesMoveFocus() {
  QFETCH(int, box);
  QFETCH(QString, text);
  QFETCH(int, focused);
  Wizard w;
  QVERIFY(w.reachVerify(app));
  w.h.window.activateWindow();
  // A widget reports hasFocus() only while its window is active, so the window has to be active
  // before focus is checked.
  QVERIFY(QTest::qWaitForWindowActive(&w.h.window));
  QLineEdit* field = w.page->codeBox(box);
  // A filled box first, so clearing it is a change; each edit replaces the
  // box's text at once, as typing over a selected character does.
  field->setText("7");
  // Filling the box can itself move the focus to the next one, so the focus is put back on this
  // box before the edit under test.
  field->setFocus();
  QTRY_VERIFY(field->hasFocus());
  field->setText(text);
  QTRY_VERIFY(w.page->codeBox(focused)->hasFocus());
  // Checks the model's rule directly against the same row. It returns an optional, and an empty
  // one is read as staying put: for "4" in box 5 the result has to come out as 5 either way.
  QCOMPARE(TwoFactorSetupModel::focusAfterCodeChange(box, text).value_or(box), focused);
}

// Reaching the code step gives its first box the keyboard: a code typed at once,
// while the step still slides in, lands box by box and is sent whole.
void TwoFactorWizardTest::theCodeStepTakesTheKeyboardAtOnce() {
  Wizard w;
  w.h.server().on("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("S1")));
  w.h.server().on("POST", test::kOtpVerifyPath, Reply::json(Json::object()));
  w.h.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.h.window));
  w.choose(app);
  QTest::mouseClick(w.page->continueButton(), Qt::LeftButton);
  QVERIFY(w.reaches(TwoFactorSetupModel::setUp));
  QTest::mouseClick(w.page->setUpButton(), Qt::LeftButton);  // the button takes the focus as it is pressed
  // There is no wait here on purpose. The step has to change within the click itself, so that the
  // keys below are sent while the page is still sliding; reaches() would wait for the slide to end
  // and miss this case. The int cast gives QCOMPARE two values of the same type.
  QCOMPARE(w.page->model()->step(), int(TwoFactorSetupModel::verify));
  QCOMPARE(QApplication::focusWidget(), w.page->codeBox(0));
  // The target is looked up again for each key because every digit but the last moves the focus
  // on. Sending all keys to box 0 would bypass the very thing being tested.
  for (const char digit : QByteArray("482913")) QTest::keyClick(QApplication::focusWidget(), digit);
  QCOMPARE(w.page->model()->joinedCode(), QString("482913"));
  QVERIFY(w.page->codeBox(5)->hasFocus());
  w.page->verifyButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::done));
  QVERIFY(w.h.bodiesTo(test::kOtpVerifyPath).at(0)["otp"] == "482913");
}

// Works on one set of boxes from start to end, so each block relies on what the block before left
// in them. The clicks and keys go through the widgets' event handling, unlike setText() in the
// focus test above.
void TwoFactorWizardTest::filledBoxesTakeBackspaceAndNewCharacters() {
  Wizard w;
  w.h.server().on("POST", test::kOtpVerifyPath, Reply::json(Json::object()));
  QVERIFY(w.reachVerify(app));
  w.h.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.h.window));
  w.typeCode("123456");
  QCOMPARE(w.page->model()->joinedCode(), QString("123456"));
  // A click near a box's left edge leaves the cursor before its character.
  const auto click = [&](int box) {
    QLineEdit* field = w.page->codeBox(box);
    // Three pixels from the left edge, at mid height, puts the click before the character. Without
    // special handling, Backspace would then find nothing to delete and a typed character would be
    // added next to the old one.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, field->height() / 2));
    QTRY_VERIFY(field->hasFocus());
  };

  // Backspace clears a filled box and steps back one.
  click(2);
  QTest::keyClick(w.page->codeBox(2), Qt::Key_Backspace);
  QCOMPARE(w.page->codeBox(2)->text(), QString());
  // Empty boxes are skipped when the code is joined: 123456 without its third character reads
  // 12456, not a text with a gap.
  QCOMPARE(w.page->model()->joinedCode(), QString("12456"));
  QTRY_VERIFY(w.page->codeBox(1)->hasFocus());

  // Backspace in an empty box steps back one and leaves the box before as it is.
  click(2);
  QTest::keyClick(w.page->codeBox(2), Qt::Key_Backspace);
  QTRY_VERIFY(w.page->codeBox(1)->hasFocus());
  QCOMPARE(w.page->codeBox(1)->text(), QString("2"));
  click(0);
  QTest::keyClick(w.page->codeBox(0), Qt::Key_Backspace);  // the first box clears and keeps the focus
  QCOMPARE(w.page->codeBox(0)->text(), QString());
  // The box is empty by now and has none before it, so Backspace must leave the focus where it is.
  QTest::keyClick(w.page->codeBox(0), Qt::Key_Backspace);
  QVERIFY(w.page->codeBox(0)->hasFocus());

  // A character typed into a box replaces what it holds and moves on.
  QTest::keyClick(w.page->codeBox(0), Qt::Key_9);
  QCOMPARE(w.page->codeBox(0)->text(), QString("9"));
  QTRY_VERIFY(w.page->codeBox(1)->hasFocus());
  click(4);
  QTest::keyClick(w.page->codeBox(4), Qt::Key_7);
  QCOMPARE(w.page->codeBox(4)->text(), QString("7"));
  QTRY_VERIFY(w.page->codeBox(5)->hasFocus());
  click(3);
  QTest::keyClick(w.page->codeBox(3), Qt::Key_4);  // the same character again still moves on
  QCOMPARE(w.page->codeBox(3)->text(), QString("4"));
  QTRY_VERIFY(w.page->codeBox(4)->hasFocus());
  click(2);
  QTest::keyClick(w.page->codeBox(2), Qt::Key_3);
  // The boxes held 9, 2, nothing, 4, 7 and 6. Filling the gap with 3 gives 923476, which is also
  // the code expected in the request below.
  QCOMPARE(w.page->model()->joinedCode(), QString("923476"));

  w.page->verifyButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::done));
  QVERIFY(w.h.bodiesTo(test::kOtpVerifyPath).at(0)["otp"] == "923476");
}

void TwoFactorWizardTest::lettersCountAndOnlySixCharactersAreSent() {
  Wizard w;
  w.h.server().on("POST", test::kOtpVerifyPath, Reply::json(Json::object()));
  QVERIFY(w.reachVerify(app));
  w.typeCode("abcde");
  w.page->verifyButton()->click();
  // Nothing signals that a request was not sent, so a short fixed wait gives a wrong one time to
  // reach the server before the count is read.
  QTest::qWait(50);
  QCOMPARE(w.h.server().countTo(test::kOtpVerifyPath), 0);  // five characters: nothing is sent
  test::type(w.page->codeBox(4), "xyz");                    // cut to one character
  test::type(w.page->codeBox(5), "f");
  QCOMPARE(w.page->codeBox(4)->text(), QString("x"));
  w.page->verifyButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::done));
  // Box 4 went from "e" to "x" and box 5 was filled with "f", so abcde becomes abcdxf. Letters are
  // accepted as they are, not filtered out.
  QVERIFY(w.h.bodiesTo(test::kOtpVerifyPath).at(0)["otp"] == "abcdxf");
}

void TwoFactorWizardTest::aVerifyErrorKeepsTheBoxesAndTheSameCodeGoesAgain() {
  Wizard w;
  // Queued replies are used in order, so the first press of Verify gets the 400 and the second
  // gets the success.
  w.h.server().enqueue("POST", test::kOtpVerifyPath, Reply::json(Json{{"message", "Invalid verification code"}}, 400));
  w.h.server().enqueue("POST", test::kOtpVerifyPath, Reply::json(Json::object()));
  QVERIFY(w.reachVerify(app));
  w.typeCode("654321");
  w.page->verifyButton()->click();
  // Unlike Continue, Verify is disabled while its request runs, so a second press cannot send the
  // code twice.
  QVERIFY(w.page->verifyButton()->isBusy() && !w.page->verifyButton()->isEnabled());
  QVERIFY(test::waitUntil([&] { return w.h.snack() == QString("Invalid verification code"); }));
  QCOMPARE(w.page->model()->step(), int(TwoFactorSetupModel::verify));
  QCOMPARE(w.page->model()->joinedCode(), QString("654321"));
  QCOMPARE(w.page->codeBox(5)->text(), QString("1"));
  QVERIFY(w.page->verifyButton()->isEnabled());
  w.page->verifyButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::done));
  const QList<Json> sent = w.h.bodiesTo(test::kOtpVerifyPath);
  QCOMPARE(sent.size(), 2);
  // Equal bodies show that the error changed neither the secret nor the code nor the method.
  QVERIFY(sent[0] == sent[1]);
}

void TwoFactorWizardTest::twoAnswersToOneContinueLandOnStepTwo() {
  Wizard w;
  // The answers come 100 ms apart, so the second is handled when the first has already moved the
  // page on. It may replace the secret but must not advance the step again.
  w.h.server().enqueue("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("A")).after(50));
  w.h.server().enqueue("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("B")).after(150));
  w.choose(app);
  w.page->continueButton()->click();
  QVERIFY(w.page->continueButton()->isEnabled());  // a double press gets through
  w.page->continueButton()->click();
  QVERIFY(w.h.server().waitForRequests(2, 5000, test::kOtpSecretPath));
  QVERIFY(test::waitUntil([&] { return w.page->model()->secret() == "B"; }));
  QVERIFY(test::waitUntil([&] { return !w.page->isSliding(); }));
  QCOMPARE(w.page->model()->step(), int(TwoFactorSetupModel::setUp));
  // The model's step and the step on screen are checked separately, as a second slide could leave
  // them apart.
  QCOMPARE(w.page->visibleStep(), int(TwoFactorSetupModel::setUp));
}

void TwoFactorWizardTest::anAnswerWithoutSecretIsShownAsAnError() {
  Wizard w;
  // The answer has status 200 and a qrCode but no secret, so the failure can only come from
  // reading the body.
  w.h.server().enqueue("POST", test::kOtpSecretPath, Reply::json(Json{{"qrCode", "x"}}));
  w.h.server().enqueue("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("S1")));
  w.choose(email);
  w.page->continueButton()->click();
  QVERIFY(test::waitUntil([&] { return w.h.snack() == TwoFactorSetupBloc::kNoSecret; }));
  QCOMPARE(w.page->model()->step(), int(TwoFactorSetupModel::chooseMethod));
  QVERIFY(w.page->continueButton()->isEnabled());
  // The user is still on the first step with the method chosen, so pressing Continue again is
  // enough to take the second queued answer.
  w.page->continueButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::setUp));
}

void TwoFactorWizardTest::copySecretPutsItOnTheClipboardOnlyWhenThereIsOne() {
  Wizard w;
  // A known text is put on the clipboard first, so that a copy of an empty secret would be noticed
  // as a change.
  QGuiApplication::clipboard()->setText("untouched");
  w.page->copySecretButton()->click();  // no secret yet
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("untouched"));
  QVERIFY(!w.h.snack());
  w.h.server().on("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("JBFHX9CSUMMI2IFV")));
  w.choose(app);
  w.page->continueButton()->click();
  QVERIFY(w.reaches(TwoFactorSetupModel::setUp));
  w.page->copySecretButton()->click();
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("JBFHX9CSUMMI2IFV"));
  QCOMPARE(w.h.snack(), QString("Secret copied to clipboard"));
  QGuiApplication::clipboard()->clear();
}

namespace {
// A Qt message handler is a plain function and cannot capture anything, so it reaches the test's
// list through this pointer. While the pointer is null, messages are dropped.
QStringList* capturedDiagnostics = nullptr;
void captureDiagnostic(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (capturedDiagnostics) capturedDiagnostics->append(message);
}
}  // namespace

void TwoFactorWizardTest::theSecretLeavesNoTrace() {
  QStringList diagnostics;
  capturedDiagnostics = &diagnostics;
  // Installed before the wizard is built, so that messages from every stage of the setup are
  // collected. The previous handler is kept to be put back at the end.
  const QtMessageHandler previous = qInstallMessageHandler(captureDiagnostic);
  const QString secret = QStringLiteral("NEVERSTOREDSECRET");
  {
    // The inner scope destroys the wizard while the capturing handler is still in place, so
    // messages written during teardown are checked as well.
    Wizard w;
    w.h.server().on("POST", test::kOtpVerifyPath, Reply::json(Json::object()));
    QVERIFY(w.reachVerify(app, secret));
    w.typeCode("111111");
    w.page->verifyButton()->click();
    QVERIFY(w.reaches(TwoFactorSetupModel::done));
    // The pointer is taken while the page is open and read straight after the click on Back,
    // before the event loop gets a chance to delete the page. After the wait for the stack it must
    // not be used.
    TwoFactorSetupModel* model = w.page->model();
    w.page->appBar()->backButton()->click();
    QCOMPARE(model->secret(), QString());  // cleared on closing, before the page goes
    QVERIFY(test::waitUntil([&] { return w.h.stack->depth() == 1; }));
    // Looks through every value in the secure store. On failure it prints the key only, so the
    // secret itself does not end up in the test output.
    for (auto it = w.h.profile.secureValues().cbegin(); it != w.h.profile.secureValues().cend(); ++it)
      QVERIFY2(!it.value().contains(secret), qPrintable(it.key()));
  }
  qInstallMessageHandler(previous);
  // The list is a local variable, so the pointer to it is cleared before the function ends, and
  // only after the handler that uses it has been replaced.
  capturedDiagnostics = nullptr;
  QVERIFY(!diagnostics.join('\n').contains(secret));
}

void TwoFactorWizardTest::screens() {
  for (const bool dark : {false, true}) {
    test::useTheme(dark);
    for (const int width : {700, 1400}) {
      // Gives names such as two_factor_step3_dark_700, so the four combinations do not overwrite
      // each other's pictures.
      const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
      Wizard w(width);
      w.h.server().on("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("JBFHX9CSUMMI2IFV")));
      w.choose(app);
      test::saveScreen(&w.h.window, "two_factor_step1_app" + suffix);
      w.page->continueButton()->click();
      QVERIFY(w.reaches(TwoFactorSetupModel::setUp));
      test::saveScreen(&w.h.window, "two_factor_step2_app_qr" + suffix);
      w.page->setUpButton()->click();
      QVERIFY(w.reaches(TwoFactorSetupModel::verify));
      w.typeCode("123");
      test::saveScreen(&w.h.window, "two_factor_step3" + suffix);
      // The verify reply can be set this late because nothing is posted to that path until Verify
      // is pressed. Typing the whole code again starts at box 0 and replaces the three digits
      // already there.
      w.h.server().on("POST", test::kOtpVerifyPath, Reply::json(Json::object()));
      w.typeCode("123456");
      w.page->verifyButton()->click();
      QVERIFY(w.reaches(TwoFactorSetupModel::done));
      test::saveScreen(&w.h.window, "two_factor_step4" + suffix);

      // A second wizard is needed because the first has already finished; it takes the SMS path as
      // far as the set-up step.
      Wizard s(width);
      s.h.server().on("POST", test::kOtpSecretPath, Reply::json(test::secretAnswer("S1", std::nullopt)));
      s.choose(sms);
      test::type(s.page->phoneField(), "+447700900123");
      test::saveScreen(&s.h.window, "two_factor_step1_sms" + suffix);
      s.page->continueButton()->click();
      QVERIFY(s.reaches(TwoFactorSetupModel::setUp));
      test::saveScreen(&s.h.window, "two_factor_step2_sms" + suffix);
    }
  }
  // The theme is set outside the wizard and would carry over to later tests, so the light one is
  // put back.
  test::useTheme(false);
}
