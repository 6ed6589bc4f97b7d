/*
 * Lets the user choose one image file and hands back its path through a coroutine. A pick goes to
 * the process-wide replacement picker if one is set, otherwise to a window-modal file dialog. The
 * dialog's signals finish a shared completion, which the coroutine awaits.
 */
#include "core/widgets/image_picker.h"

#include <QFileDialog>
#include <QPointer>

#include "core/widgets/completion.h"

namespace qv {

namespace {

// Returns a reference to the one stored picker, so the setter assigns through it and the pick
// reads from it.
ImagePickerFn& imagePickerOverride() {
  static ImagePickerFn picker;
  return picker;
}

// The dialog runs without a nested event loop; its end, or its parent's, finishes the wait.
QCoro::Task<std::optional<QString>> pickWithFileDialog(QWidget* parent) {
  auto* dialog = new QFileDialog(parent, QStringLiteral("Choose an image"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic *.heif)"));
  dialog->setWindowModality(Qt::WindowModal);
  auto completion = std::make_shared<Completion>();
  // The handler's copy of the shared pointer keeps the completion alive as long as the dialog's
  // connection exists.
  QObject::connect(dialog, &QFileDialog::finished, completion.get(), [dialog, completion](int result) {
    const QStringList files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) {
      completion->finish(files.first());
    } else {
      completion->finish();
    }
  });
  // A dialog destroyed along with its parent need not emit finished, so this ends the wait with no
  // path. After a normal pick it changes nothing, because the first finish wins.
  QObject::connect(dialog, &QObject::destroyed, completion.get(), [completion] { completion->finish(); });
  dialog->open();
  co_return co_await awaitCompletion<QString>(completion);
}

}  // namespace

void setPlatformImagePicker(ImagePickerFn picker) {
  imagePickerOverride() = std::move(picker);
}

QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent) {
  // A copy: the override may be replaced while this pick runs.
  const ImagePickerFn picker = imagePickerOverride();
  if (picker) co_return co_await picker(parent);
  co_return co_await pickWithFileDialog(parent);
}

}  // namespace qv
