// The yardstick for the program's start-up: a bare Qt window with what the
// real one shows and nothing behind it. The same menu bar, as many labels,
// scroll bars, check buttons and one frame, in the same places, with the same
// font and the same texts (so both pay for the same font and glyph loading),
// but no settings file, no sheet, no handlers. It ends after its first paint,
// as bench/startup_window does, and prints the same widget counts.

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>

#include "app/window_font.h"
#include "bench/first_paint.h"

namespace {

int Px(int twips) {
  return static_cast<int>(std::lround(twips / 15.0));
}

struct Text {
  int left, top, width;
  const char* caption;
  bool right;
};

// Every label of the window with the text it shows once started: first on
// the client area, then inside the frame.
constexpr Text kClientLabels[] = {
    {120, 120, 855, "Class :", false},
    {1080, 120, 1695, "霧沼の剣士", false},
    {120, 480, 855, "Level :", false},
    {1080, 480, 375, "1", true},
    {3600, 480, 855, "Bonus :", false},
    {4560, 480, 375, "0", true},
    {3120, 960, 735, "普通 :", false},
    {3120, 1320, 735, "悪夢 :", false},
    {3120, 1680, 735, "地獄 :", false},
    {3120, 2160, 1335, "追加 Life :", false},
    {3120, 2520, 1335, "追加 Mana :", false},
    {3120, 2880, 1335, "追加 Mana :", false},
    {4440, 2160, 495, "0", true},
    {4440, 2520, 495, "0", true},
    {4440, 2880, 495, "0", true},
    {4920, 2880, 135, "%", false},
    {3120, 3240, 1335, "ManaHeal  :", false},
    {4440, 3240, 495, "0", true},
    {4920, 3240, 135, "%", false},
    {5760, 3240, 735, "1.0/s", true},
};
constexpr Text kFrameLabels[] = {
    {240, 360, 1095, "STR     :", false},  {1440, 360, 495, "28", true},
    {240, 720, 1095, "DEX     :", false},  {1440, 720, 495, "18", true},
    {240, 1080, 1095, "VIT     :", false}, {1440, 1080, 495, "24", true},
    {240, 1440, 1095, "ENE     :", false}, {1440, 1440, 495, "8", true},
    {240, 1920, 1095, "STAMINA :", false}, {1440, 1920, 495, "86", true},
    {240, 2280, 1095, "LIFE    :", false}, {1440, 2280, 495, "62", true},
    {1920, 2280, 735, "", false},          {240, 2640, 1095, "MANA    :", false},
    {1440, 2640, 495, "12", true},         {1920, 2640, 735, "", false},
};

void AddLabels(QWidget* parent, const Text* begin, const Text* end) {
  for (const Text* t = begin; t != end; ++t) {
    auto* label = new QLabel(QString::fromUtf8(t->caption), parent);
    label->setGeometry(Px(t->left), Px(t->top), Px(t->width), Px(255));
    label->setAlignment((t->right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
}

QScrollBar* AddBar(QWidget* parent, int left, int top, int width, int max) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setGeometry(Px(left), Px(top), Px(width), Px(255));
  bar->setRange(max == 2 ? 0 : 1, max);
  bar->setValue(1);
  return bar;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Orrinwick  Ver0.03"));

  QMenuBar* bar = window.menuBar();
  bar->setFont(QApplication::font(bar));
  QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  file->addAction(QStringLiteral("ｷｬﾗﾃﾞｰﾀ読込(&L)..."));
  file->addSeparator();
  file->addAction(QStringLiteral("ｷｬﾗﾃﾞｰﾀ保存(&S)..."));
  file->addSeparator();
  file->addAction(QStringLiteral("閉じる(&C)"));

  window.setFont(orrinwick::WindowFont());

  auto* client = new QWidget(&window);
  client->setFixedSize(Px(6630), Px(3960));
  window.setCentralWidget(client);
  AddLabels(client, std::begin(kClientLabels), std::end(kClientLabels));
  auto* frame = new QGroupBox(QStringLiteral("Status"), client);
  frame->setGeometry(Px(120), Px(840), Px(2895), Px(3015));
  AddLabels(frame, std::begin(kFrameLabels), std::end(kFrameLabels));

  AddBar(client, 2760, 120, 495, 2);
  AddBar(client, 1560, 480, 1695, 99);
  for (int i = 0; i < 4; ++i) AddBar(frame, 2160, 360 + 360 * i, 495, 2);
  for (int i = 0; i < 3; ++i) AddBar(client, 5160, 2160 + 360 * i, 495, 2);
  AddBar(client, 5160, 3240, 495, 2);
  for (int q = 0; q < 3; ++q) {
    for (const auto& [left, caption] : {std::pair{3960, "Bonus+5"}, std::pair{5280, "Life+20"}}) {
      auto* box = new QPushButton(QString::fromLatin1(caption), client);
      box->setCheckable(true);
      box->setGeometry(Px(left), Px(960 + 360 * q), Px(1215), Px(280));
    }
  }

  QuitAfterFirstPaint quit(window);
  app.installEventFilter(&quit);
  window.show();
  const int rc = QApplication::exec();
  std::fprintf(stderr, "labels=%d scrollbars=%d buttons=%d widgets=%d\n",
               static_cast<int>(window.findChildren<QLabel*>().size()),
               static_cast<int>(window.findChildren<QScrollBar*>().size()),
               static_cast<int>(window.findChildren<QPushButton*>().size()),
               static_cast<int>(window.findChildren<QWidget*>().size()));
  return rc;
}
