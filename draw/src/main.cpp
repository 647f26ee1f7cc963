/*
 * Sets up the Qt application that widgets require, then returns RunDrawProgram's exit code.
 */
#include <QApplication>

#include "start_sequence.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return draw::RunDrawProgram();
}
