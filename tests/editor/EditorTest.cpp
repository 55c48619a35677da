/*
 * Builds a Qt Test entry point around an object with no test slots.
 */
#include <QTest>
class TStub : public QObject { Q_OBJECT };
QTEST_MAIN(TStub)
#include "EditorTest.moc"
