#include <QApplication>

int runMainFormTests(int argc, char *argv[]);
int runDispatchTests(int argc, char *argv[]);
int runTrayTests(int argc, char *argv[]);

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += runMainFormTests(argc, argv);
    failures += runDispatchTests(argc, argv);
    failures += runTrayTests(argc, argv);
    return failures;
}
