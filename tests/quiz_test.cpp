#include <QTest>
class QuizTest : public QObject {
    Q_OBJECT
};
QTEST_MAIN(QuizTest)
#include "quiz_test.moc"
