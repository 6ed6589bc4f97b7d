#pragma once
// Picking one image from the user's disk: a file dialog filtered to images,
// awaited like a sheet. The picked file is handed over as it is (a dialog cannot
// re-encode it). Tests stand their own picker in for the whole process:
//
//   setPlatformImagePicker([path](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return path; });
//   std::optional<QString> path = co_await pickImageFile(this);   // none: cancelled
//   setPlatformImagePicker({});                                    // the dialog again

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qv {

// The local path of the picked image; none when the user cancelled or `parent` went.
QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent);

using ImagePickerFn = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)>;
// Stands `picker` in for the dialog in this process; an empty function restores it.
void setPlatformImagePicker(ImagePickerFn picker);

}  // namespace qv
