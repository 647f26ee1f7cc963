#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setGeometry(50, 50, 1366, 768);
  window.show();
  app.exec();
  return 0;
}
