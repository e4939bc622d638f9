// Entry point of the GoogleTest programs: the test environment first, then a QApplication
// (offscreen) so that logic tests may use Qt freely.
#include "entorno.h"
#include "modales.h"
#include "respuestas.h"
#include "core/startup/aplicacion.h"
#include "core/ui/tabulacion.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// What a test left scheduled (modal actions) ends with it.
class FinDePaso : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { prueba::terminarPaso(); }
};

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    CargarTraduccionesQt();
    InstalarOrdenTabulacion();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FinDePaso);
    prueba::setInformadorFallos([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    return RUN_ALL_TESTS();
}
