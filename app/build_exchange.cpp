#include "app/build_exchange.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>

#include "app/Frm_Main.h"
#include "app/window_parts.h"
#include "charfile/build_code.h"
#include "charfile/charfile.h"
#include "texts/feature_texts.h"

namespace orrinwick {

BuildExchange::BuildExchange(Frm_Main& window) : QObject(&window), window_(window) {
  // One press, one load: a held key does not paste again and again.
  AddWindowKey(&window_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this,
               &BuildExchange::CopyCode);
  AddWindowKey(&window_, QKeySequence(Qt::CTRL | Qt::Key_V), this, &BuildExchange::Paste);
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
}

void BuildExchange::CopyCode() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return;
  clipboard->setText(QString::fromStdString(BuildCodeOf(window_.sheet().State())));
  Tell(QString::fromUtf8(texts::kCodeCopied));
}

void BuildExchange::Paste() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const std::string text = clipboard != nullptr ? clipboard->text().toStdString() : std::string();
  bool loaded = false;
  window_.LoadAsOneStep([&text, &loaded](Sheet& sheet, Notifier& notify) {
    LoadResult r = LoadBuildText(sheet, text, notify);
    loaded = r.ok;
    return r;
  });
  // A second, different code in the text: say which one was taken (a
  // refusal says it in its box already).
  if (loaded) {
    const std::string note = ReadBuildText(text).note;
    if (!note.empty()) Tell(QString::fromStdString(note));
  }
}

void BuildExchange::Tell(const QString& text) {
  // A moment's tooltip over the window: no control of its own, the layout
  // as it is.
  const QPoint at = window_.mapToGlobal(window_.rect().center());
  QToolTip::showText(at, text, &window_, QRect(), kTellMs);
}

std::optional<std::string> BuildExchange::DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls[0].isLocalFile()) return std::nullopt;
  const QString path = urls[0].toLocalFile();
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return path.toStdString();
}

bool BuildExchange::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Only a file is taken: a folder or a text shows the no-drop cursor.
      auto* drag = static_cast<QDropEvent*>(event);
      if (DroppedFile(drag->mimeData())) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::optional<std::string> path = DroppedFile(drop->mimeData());
      if (!path) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      window_.LoadAsOneStep(
          [&path](Sheet& sheet, Notifier& notify) { return LoadCharFile(sheet, *path, notify); });
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace orrinwick
