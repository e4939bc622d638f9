// How many back versions of one row pile up, and how far the oldest snapshot falls behind, when
// that row is saved again and again through a record window while a second workstation sits idle
// with the database open. Run by hand:
//     QT_QPA_PLATFORM=offscreen ./build/bench/bench_versiones [saves=3000]
// It prints the header counters while everything is still open (MON$DATABASE, what `gstat -h`
// shows), then closes every attachment and reads the table's record versions with `fbstat -r`.
#include "support/entorno.h"
#include "support/estadisticas.h"
#include "support/respuestas.h"
#include "core/bases/frmhijos.h"
#include "core/data/dm.h"
#include "core/dataset/enlazador.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace {

class TfrmContrariosPrueba : public TfrmHijoM {
public:
    TfrmContrariosPrueba()
    {
        setObjectName(QStringLiteral("frmContrariosPrueba"));
        edNombre = new QLineEdit(panel());
        new QVBoxLayout(panel());
        panel()->layout()->addWidget(edNombre);
        qryDatos->setSql(QStringLiteral("SELECT * FROM CLIENTES_CON ORDER BY CODIGO"));
        qryDatos->setTablaActualizacion(QStringLiteral("CLIENTES_CON"));
        (new Enlazador(qryDatos, this))->enlazar(edNombre, QStringLiteral("APEYNOM"));
        qryDatos->abrir();
    }
    QLineEdit* edNombre;
};

} // namespace

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    QApplication app(argc, argv);
    prueba::setInformadorFallos([](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); });
    const int grabaciones = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;

    auto bd = std::make_unique<prueba::BaseDatosPrueba>();
    const QString fichero = Tdm::nombreDatos(bd->carpeta());
    {
        UnidadTrabajo uow;
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (1, 'INICIAL')");
        uow.confirmar();
    }
    auto otra = bd->segundaConexion(); // the idle workstation
    otra->escalar("SELECT COUNT(*) FROM CLIENTES_CON");

    const prueba::Cabecera antes = prueba::cabecera(*dm);
    QElapsedTimer reloj;
    reloj.start();
    {
        TfrmContrariosPrueba w;
        w.show();
        prueba::Respuestas r;
        for (int i = 1; i <= grabaciones; ++i) {
            w.qryDatos->editar();
            w.qryDatos->campo(QStringLiteral("APEYNOM")).setTexto(QStringLiteral("NOMBRE %1").arg(i));
            r << mrSi;
            w.bPostClick();
        }
        r.olvidar();
    }
    const double ms = reloj.nsecsElapsed() / 1e6;
    const prueba::Cabecera despues = prueba::cabecera(*dm);
    std::printf("%d saves in %.0f ms (%.2f ms each)\n", grabaciones, ms, ms / grabaciones);
    std::printf("header before: oldest %lld, oldest active %lld, oldest snapshot %lld, next %lld\n", antes.oldest,
                antes.oldestActive, antes.oldestSnapshot, antes.next);
    std::printf("header after:  oldest %lld, oldest active %lld, oldest snapshot %lld, next %lld (next - snapshot = %lld)\n",
                despues.oldest, despues.oldestActive, despues.oldestSnapshot, despues.next,
                despues.next - despues.oldestSnapshot);

    otra.reset();
    dm->desconectar();
    const prueba::Versiones v = prueba::versionesTabla(fichero, QStringLiteral("CLIENTES_CON"));
    std::printf("CLIENTES_CON: %lld records, %lld back versions in all, at most %lld for one record\n", v.registros, v.total,
                v.maximo);
    bd.reset();
    return 0;
}
