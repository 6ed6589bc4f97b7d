#pragma once
// The edit profile page: name, phone, bio, postal location and six social
// handles in four cards, saved through the app-wide ProfileBloc. It asks for the
// profile once when it opens; a loaded profile fills the fields only while the
// user has not edited any of them, so nothing typed is ever overwritten. "Save"
// checks the two names and refuses, under the field, to empty one that holds a
// saved value (the server keeps what it is not sent), then sends every other
// empty field as none; the page closes after "Profile updated successfully!" and
// stays with the input after an error.

#include <QWidget>
#include <array>
#include <memory>

#include "features/profile/presentation/models/edit_profile_form.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace qv {

class ProfileBloc;
class BackAppBar;
class ThemedLabel;

class EditProfilePage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Edit Profile");
  static inline const QString kSave = QStringLiteral("Save");
  static inline const QString kSaving = QStringLiteral("Saving...");
  static inline const QString kUpdated = QStringLiteral("Profile updated successfully!");

  explicit EditProfilePage(std::shared_ptr<ProfileBloc> bloc, QWidget* parent = nullptr);
  ~EditProfilePage() override;

  // "Save": checks the fields; when they pass, sends the update.
  void save();

  // What is on screen, for tests.
  BackAppBar* appBar() const { return appBar_; }
  QPushButton* saveButton() const { return save_; }
  bool isSpinnerShown() const;
  // The text of a field as shown.
  QString text(EditProfileField field) const;
  QWidget* input(EditProfileField field) const;
  // The words under the field ("Required", or that a saved value cannot be removed), or empty.
  QString errorText(EditProfileField field) const;
  // The card headings in order.
  QStringList cardTitles() const { return cardTitles_; }
  bool isEdited() const { return edited_; }
  // The centred column holding the cards.
  QWidget* formColumn() const { return formColumn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildForm();
  QWidget* buildCard(const QString& title, const QString& icon, const QList<QList<EditProfileField>>& rows);
  QWidget* buildField(EditProfileField field);
  void restyleInputs();
  void render();
  void onStateChanged();
  void fill(const EditProfileForm& form);
  void readInputs();

  std::shared_ptr<ProfileBloc> bloc_;
  EditProfileForm form_;
  bool edited_ = false;
  bool filling_ = false;

  BackAppBar* appBar_;
  QPushButton* save_;
  QStackedWidget* views_;
  QWidget* spinner_;
  QWidget* formView_;
  QWidget* formColumn_ = nullptr;
  std::array<QLineEdit*, kEditProfileFieldCount> lines_{};
  QPlainTextEdit* bio_ = nullptr;
  std::array<ThemedLabel*, kEditProfileFieldCount> errors_{};
  QStringList cardTitles_;
};

}  // namespace qv
