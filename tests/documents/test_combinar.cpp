// The Word merge engine over real rows: templates built here as .docx files and the merged
// documents read back with libzip and pugixml. What a placeholder gives for each kind of column
// (numbers, dates, nulls, the zero date, texts with XML characters and line breaks), placeholders
// Word split across runs, one copy per row, repeat blocks with totals and their errors; the pure
// building blocks (SQL composition, the condition callers pass, number and date formats); and whole runs
// through ejecutarInformePorNombre on the installed sources of clients, case files and opposing
// parties, with the client's formatted notes.
#include "platform/docx_prueba.h"
#include "support/entorno.h"
#include "support/respuestas.h"
#include "support/xml_valido.h"

#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/settings/ajustes.h"
#include "core/util/utilidades.h"
#include "documents/combinar.h"
#include "platform/docx.h"
#include "platform/escritorio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace pd = prueba::docx;

namespace {

// A table of every kind of column, and the data source 90 over it (the callers' way: the
// condition is appended to the query).
class Combinar : public ::testing::Test {
protected:
    void SetUp() override
    {
        fb::ejecutarDirecto(dm->datos, dm->transacion,
                            "CREATE TABLE PRUEBA_FUSION (CODIGO INTEGER, NOMBRE VARCHAR(60), IMPORTE DOUBLE PRECISION, "
                            "CUANTIA NUMERIC(9,2), FECHA DATE, NOTAS VARCHAR(200), GRUPO INTEGER)");
        const char* alta = "INSERT INTO PRUEBA_FUSION VALUES (:c, :n, :i, :q, :f, :t, :g)";
        dm->ejecutar(alta, {{"c", 1}, {"n", "García & <Hijos> \"Ñ\""}, {"i", 1234.5}, {"q", 1234.5},
                            {"f", QDateTime(QDate(2016, 3, 5), QTime(14, 7, 9))}, {"t", "línea uno\nlínea dos"}, {"g", 1}});
        dm->ejecutar(alta, {{"c", 2}, {"n", QVariant()}, {"i", QVariant()}, {"q", QVariant()},
                            {"f", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}, {"t", QVariant()}, {"g", 1}});
        dm->ejecutar(alta, {{"c", 3}, {"n", "  espacios  "}, {"i", -0.004}, {"q", -1234567.89}, {"f", QVariant()},
                            {"t", "x"}, {"g", 1}});
        dm->ejecutar(alta, {{"c", 4}, {"n", "OTRO GRUPO"}, {"i", 10.0}, {"q", 1.0}, {"f", QVariant()}, {"t", "y"}, {"g", 2}});
        fb::ejecutar(dm->dbInformes, dm->transacion,
                     "INSERT INTO LIST_FUENTES (CODFUENTE, DESCRIP, QUERY) VALUES (90, 'PRUEBAS', "
                     "'SELECT * FROM PRUEBA_FUSION WHERE 1 = 1')");
        plataforma::setAbridor([this](const QString& f) {
            abiertos << f;
            return abrir;
        });
    }

    void TearDown() override
    {
        plataforma::setAbridor(nullptr);
        for (const QString& f : abiertos) QFile::remove(f);
    }

    // Rows of group 1 (or the query given) merged into the template.
    QByteArray combinar(const QByteArray& plantilla, const QString& sql = "SELECT * FROM PRUEBA_FUSION WHERE GRUPO = 1 ORDER BY CODIGO",
                        const ContextoCombinacion& ctx = {})
    {
        Consulta q;
        q.setSql(sql);
        q.abrir();
        return CombinarDocumento(plantilla, q, ctx);
    }

    // A template row of the templates database.
    void guardarPlantilla(const QString& nombre, int fuente, const QByteArray& documento)
    {
        const int codigo = fb::ejecutarProcedimiento(dm->dbInformes, dm->transacion, "LIST_NUEVOINFORME").valor("CODIGO").toInt();
        fb::ejecutar(dm->dbInformes, dm->transacion,
                     "INSERT INTO LIST_INFORME (CODLISTADO, CODFUENTE, DESCRIP, DOCUMENTO, NOMBRECORTO, CODTEMA) "
                     "VALUES (:c, :f, :d, :doc, :n, 13)",
                     {{"c", codigo}, {"f", fuente}, {"d", nombre}, {"doc", documento}, {"n", nombre}});
    }

    // The document the last run handed to the desktop.
    QByteArray ultimoAbierto()
    {
        if (abiertos.isEmpty()) return {};
        QFile f(abiertos.last());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    prueba::BaseDatosPrueba bd;
    QStringList abiertos;
    bool abrir = true;
};

QString fechaHoy() { return FechaCortaInforme(QDate::currentDate()) + " · " + FechaLargaInforme(QDate::currentDate()); }

// word/document.xml read by a strict parser; "" when it is valid.
QString erroresXml(const QByteArray& docx) { return prueba::ErroresXml(pd::Parte(docx, "word/document.xml")); }

} // namespace

// ---------------------------------------------------------------- building blocks

TEST(CombinarCalculos, SepararCampoFormato)
{
    const struct {
        const char* marcador;
        const char* campo;
        const char* formato;
        int decimales;
    } casos[] = {
        {"#IMPORTE#", "IMPORTE", "", -1},        {"#IMPORTE,2#", "IMPORTE", "2", 2},
        {"#FECHAALTA,l#", "FECHAALTA", "L", -1}, {"#IMPORTE,2,C#", "IMPORTE", "2,C", -1},
        {"#*X#", "", "", -1},                    {"#A,0#", "A", "0", 0},
    };
    for (const auto& c : casos) {
        const CampoFormato cf = separarCampoFormato(c.marcador);
        EXPECT_EQ(cf.campo, c.campo) << c.marcador;
        EXPECT_EQ(cf.formato, c.formato) << c.marcador;
        EXPECT_EQ(cf.decimales, c.decimales) << c.marcador;
    }
}

TEST(CombinarCalculos, ComposicionDelSql)
{
    const struct {
        const char* query;
        const char* where;
        const char* nombre;
        const char* sql;
    } casos[] = {
        {"SELECT * FROM T", "WHERE CODIGO = 1", "CARTA", "SELECT * FROM T WHERE CODIGO = 1 "},
        // The marker receives the condition and the end as well: twice in all.
        {"SELECT * FROM T WHERE X IN (SELECT Y FROM U WHERE 1=1 %s)", "AND C = 1", "CARTA",
         "SELECT * FROM T WHERE X IN (SELECT Y FROM U WHERE 1=1  AND C = 1 ) AND C = 1 "},
        {"SELECT * FROM R", "WHERE A = 1", "REC_PENDIE", "SELECT * FROM R WHERE A = 1  ORDER BY FECHAEMISION"},
        {"SELECT * FROM R", "", "REC_DE", "SELECT * FROM R   ORDER BY FECHAEMISION"},
        // Only the first seven characters count: REC_DEX is not REC_DE.
        {"SELECT * FROM R", "", "REC_DEX", "SELECT * FROM R  "},
        {"SELECT * FROM I i WHERE i.renta_nueva_revision > i.renta", "", "RENTAS",
         "SELECT * FROM I i WHERE i.renta_nueva_revision <> i.renta and i.renta_nueva_revision > 0  "},
    };
    for (const auto& c : casos) EXPECT_EQ(ComponerSqlInforme(c.query, c.where, c.nombre), QString(c.sql)) << c.nombre;
}

// The name of a merged document says what it is, for whom and when, and is a safe file name.
TEST(CombinarCalculos, NombreDelDocumento)
{
    const QDateTime cuando(QDate(2024, 3, 5), QTime(13, 14, 15));
    const struct {
        QString descripcion, nombreCorto, destinatario, esperado;
    } casos[] = {
        {"CARTA DE BIENVENIDA", "BIENV", "GARCÍA PÉREZ, ANA", "CARTA DE BIENVENIDA - GARCÍA PÉREZ, ANA - 2024-03-05 13.14.docx"},
        {"  ", "BIENV", "", "BIENV - 2024-03-05 13.14.docx"},
        {"Demanda 1/2024: ¿ok?", "D", "../../etc", "Demanda 1_2024_ ¿ok_ - _.._etc - 2024-03-05 13.14.docx"},
        {"", "", "", "Documento - 2024-03-05 13.14.docx"},
        {"Línea\ncon\tcontrol", "X", "", "Línea_con_control - 2024-03-05 13.14.docx"},
    };
    for (const auto& c : casos) EXPECT_EQ(NombreDocumentoInforme(c.descripcion, c.nombreCorto, c.destinatario, cuando), c.esperado);

    EXPECT_EQ(DestinatarioDeFila({{"NUMERO", 12}, {"ANO", 2024}, {"NOMBRECLIENTE", "GARCÍA, ANA"}, {"APEYNOM", "X"}}),
              "Exp. 12-2024 GARCÍA, ANA");
    EXPECT_EQ(DestinatarioDeFila({{"APEYNOM", " CONTRARIO S.A. "}, {"NOMBRE", "Y"}}), "CONTRARIO S.A.");
    EXPECT_EQ(DestinatarioDeFila({{"NOMBRE", "JUZGADO Nº 3"}}), "JUZGADO Nº 3");
    EXPECT_EQ(DestinatarioDeFila({{"NUMERO", QVariant()}, {"ANO", 2024}}), "");
}

TEST(CombinarCalculos, NumerosYFechas)
{
    const struct {
        double valor;
        int decimales;
        const char* texto;
    } numeros[] = {
        {1234.5, 2, "1.234,50"},  {0, 2, "0,00"},          {-1234567.891, 2, "-1.234.567,89"}, {999.999, 2, "1.000,00"},
        {-0.004, 2, "0,00"},      {2.675, 2, "2,67"},      {1234.5, 0, "1.235"},               {12, 4, "12,0000"},
        {123456, -3, "123.456"},
    };
    for (const auto& n : numeros) EXPECT_EQ(FormatearNumeroInforme(n.valor, n.decimales), QString(n.texto)) << n.valor;

    const QDateTime f(QDate(2016, 3, 5), QTime(9, 4, 3));
    EXPECT_EQ(FormatearFechaInforme(f, ""), "5 de  marzo  de  2016 ");
    EXPECT_EQ(FormatearFechaInforme(f, "L"), "5 de  marzo  de  2016 ");
    EXPECT_EQ(FormatearFechaInforme(f, "X"), "5 de  marzo  de  2016 ");
    EXPECT_EQ(FormatearFechaInforme(f, "C"), "05-03-2016");
    EXPECT_EQ(FormatearFechaInforme(f, "H"), "05-03-2016 09:04:03");
    EXPECT_EQ(FechaCortaInforme(f.date()), "05/03/2016");
    EXPECT_EQ(FechaLargaInforme(f.date()), "sábado 05 de marzo de 2016");
    EXPECT_EQ(FechaLargaInforme(QDate(2024, 9, 18)), "miércoles 18 de septiembre de 2024");
}

TEST(CombinarCalculos, LaCondicionViajaComoParametros)
{
    struct Caso {
        const char* where;
        const char* sql;
        QVariantList valores;
        bool sinValor;
    };
    const Caso buenos[] = {
        {"", "", {}, false},
        {"AND E.CODIGO = 12", "AND E.CODIGO = :CONDICION1", {12}, false},
        {"where c.cliente_potencial ='N' AND CODIGO = 7", "where c.cliente_potencial = :CONDICION1 AND CODIGO = :CONDICION2",
         {"N", 7}, false},
        {"WHERE CODIGO = 3", "WHERE CODIGO = :CONDICION1", {3}, false},
        {"AND NOMBRE = 'O''BRIEN; DROP TABLE X'", "AND NOMBRE = :CONDICION1", {"O'BRIEN; DROP TABLE X"}, false},
        {"AND IMPORTE >= -1.5 OR CODIGO <> 2", "AND IMPORTE >= :CONDICION1 OR CODIGO <> :CONDICION2", {-1.5, 2}, false},
        // A record without code (a case file without client).
        {"where c.cliente_potencial ='N' AND CODIGO = ", "where c.cliente_potencial = :CONDICION1 AND CODIGO =", {"N"}, true},
    };
    for (const Caso& c : buenos) {
        const CondicionInforme r = AnalizarCondicion(c.where);
        EXPECT_EQ(r.sinValor, c.sinValor) << c.where;
        if (c.sinValor) continue;
        EXPECT_EQ(r.sql, QString(c.sql)) << c.where;
        QVariantList valores;
        for (int i = 1; i <= r.parametros.size(); ++i) valores << r.parametros.value(QStringLiteral("CONDICION%1").arg(i));
        EXPECT_EQ(valores, c.valores) << c.where;
    }
    // Anything that is not a chain of comparisons of a column with a value never reaches SQL.
    for (const char* malo : {"AND E.CODIGO = 1; DELETE FROM CLIENTES", "AND E.CODIGO = 1 OR 1 = 1", "AND E.CODIGO = (SELECT 1 FROM RDB$DATABASE)",
                             "AND E.CODIGO = 1 --", "AND E.CODIGO = 1 UNION SELECT * FROM USUARIOS", "AND E.CODIGO = 'sin cerrar",
                             "AND E.CODIGO = 1 /* x */", "ORDER BY 1", "AND E.CODIGO = CODIGO", "AND = 1", "AND E.CODIGO = 12abc"}) {
        EXPECT_THROW(AnalizarCondicion(malo), ErrorInforme) << malo;
    }
    EXPECT_EQ(CondicionDeRegistro(fiExpedientes, 12), "AND E.CODIGO = 12");
    EXPECT_EQ(CondicionDeRegistro(fiClientesPropios, 7), "where c.cliente_potencial ='N' AND CODIGO = 7");
    EXPECT_EQ(CondicionDeRegistro(fiContrarios, 3), "WHERE CODIGO = 3");
}

// ---------------------------------------------------------------- the merge

TEST_F(Combinar, UnaCopiaPorFilaSeparadasPorSaltosDePagina)
{
    const QByteArray doc = combinar(pd::Construir(pd::Parrafo("Carta fija")));
    EXPECT_EQ(pd::Parrafos(doc), (QStringList{"Carta fija", "[salto]", "Carta fija", "[salto]", "Carta fija"}));
    // The other parts of the package are kept.
    EXPECT_FALSE(pd::Parte(doc, "word/styles.xml").isEmpty());
}

TEST_F(Combinar, CamposDeCadaTipoYMarcadoresPartidos)
{
    const QString plantilla = pd::Parrafo(QStringList{"Nombre: #NOM", "BRE#"})
        + pd::Parrafo("#IMPORTE,2# / #IMPORTE# / #CUANTIA,2# / #CUANTIA#") + pd::Parrafo("#FECHA# / #FECHA,C# / #fecha,h# / #FECHA,L#")
        + pd::Parrafo("#NOTAS#") + pd::Parrafo(QStringList{"#NOEXISTE# #$Otro# #A# #*X# #$Num", "Reg# de #$TotalReg#"})
        + pd::Parrafo("#FECHA_CORTA# · #Fecha_Larga#");
    const QStringList p = pd::Parrafos(combinar(pd::Construir(plantilla)));
    const QStringList esperado = {
        // A full row.
        "Nombre: García & <Hijos> \"Ñ\"", "1.234,50 / 1234,5 / 1.234,50 / 1234,5",
        "5 de  marzo  de  2016  / 05-03-2016 / 05-03-2016 14:07:09 / 5 de  marzo  de  2016 ", "línea uno\nlínea dos",
        "??? ??? #A# ??? 1 de 3", fechaHoy(), "[salto]",
        // Nulls, and the zero date that empty date boxes write.
        "Nombre: ", "0,00 /  / 0,00 / ", " /  /  / ", "", "??? ??? #A# ??? 2 de 3", fechaHoy(), "[salto]",
        // Blanks around a text, negative numbers, a null date.
        "Nombre: espacios", "0,00 / -0,004 / -1.234.567,89 / -1234567,89", " /  /  / ", "x", "??? ??? #A# ??? 3 de 3", fechaHoy()};
    EXPECT_EQ(p, esperado);
}

TEST_F(Combinar, ElTextoDeUnValorNoSeVuelveABuscar)
{
    dm->ejecutar("UPDATE PRUEBA_FUSION SET NOMBRE = '#NOTAS# y #$NumReg#' WHERE CODIGO = 1");
    const QStringList p = pd::Parrafos(combinar(pd::Construir(pd::Parrafo("#NOMBRE#")), "SELECT * FROM PRUEBA_FUSION WHERE CODIGO = 1"));
    EXPECT_EQ(p, QStringList{"#NOTAS# y #$NumReg#"});
}

TEST_F(Combinar, HookDeTextoYProgreso)
{
    ContextoCombinacion ctx;
    ctx.onGetText = [](Consulta& q, const QString& campo, QString& texto) {
        if (campo == "NOMBRE") texto = QStringLiteral("[%1:%2]").arg(q.valor("CODIGO").toInt()).arg(texto);
    };
    QList<int> avisos;
    ctx.progreso = [&](int n, int total) { avisos << n << total; };
    const QStringList p = pd::Parrafos(combinar(pd::Construir(pd::Parrafo("#NOMBRE#")), "SELECT * FROM PRUEBA_FUSION WHERE GRUPO = 1 ORDER BY CODIGO", ctx));
    EXPECT_EQ(p, (QStringList{"[1:García & <Hijos> \"Ñ\"]", "[salto]", "[2:]", "[salto]", "[3:espacios]"}));
    EXPECT_EQ(avisos, (QList<int>{1, 3, 2, 3, 3, 3}));
}

TEST_F(Combinar, BloqueRepetidoConTotales)
{
    dm->ejecutar("UPDATE PRUEBA_FUSION SET GRUPO = 1 WHERE CODIGO = 4");
    const QString plantilla = pd::Parrafo("Cliente: #NOMBRE# (#$NumReg# de #$TotalReg#)")
        + pd::Tabla({"Concepto|Importe", "#$Repetir##CODIGO#|#IMPORTE,2#", "fila #$NumReg#|#$Fin Repetir#",
                     "Total|#$TOTAL(IMPORTE,2)#"})
        + pd::Parrafo(QStringList{"Suma: #$TOT", "AL(IMPORTE,2)# y códigos #$TOTAL(CODIGO)# #$Total(NADA)#"});
    const QByteArray doc = combinar(pd::Construir(plantilla));
    // Rows 2-3 once per data row (four rows: eight), the template rows gone; one document.
    EXPECT_EQ(pd::FilasTabla(doc), (QStringList{"Concepto | Importe", "1 | 1.234,50", "fila 1 | ", "2 | 0,00", "fila 2 | ",
                                                "3 | 0,00", "fila 3 | ", "4 | 10,00", "fila 4 | ", "Total | 1.244,50"}));
    const QStringList p = pd::Parrafos(doc);
    EXPECT_FALSE(p.contains("[salto]"));
    // Outside the block the first row fills the placeholders; two totals of two columns; a total
    // never registered has no sum.
    EXPECT_EQ(p.first(), "Cliente: García & <Hijos> \"Ñ\" (1 de 4)");
    EXPECT_EQ(p.last(), "Suma: 1.244,50 y códigos 10 ???");
}

TEST_F(Combinar, DosBloquesRecorrenLasFilasYSumanJuntos)
{
    const QString plantilla = pd::Tabla({"#$Repetir##CODIGO##$Fin Repetir#"}) + pd::Parrafo("x")
        + pd::Tabla({"#$Repetir##IMPORTE,1#|#$Fin Repetir#", "#$TOTAL(IMPORTE,1)#"});
    const QByteArray doc = combinar(pd::Construir(plantilla));
    EXPECT_EQ(pd::FilasTabla(doc, 0), (QStringList{"1", "2", "3"}));
    // The second block adds to the totals the first one summed (as the blocks always did).
    EXPECT_EQ(pd::FilasTabla(doc, 1), (QStringList{"1.234,5 | ", "0,0 | ", "0,0 | ", "2.469,0"}));
}

TEST_F(Combinar, MarcadoresDeRepeticionMalPuestos)
{
    const struct {
        const char* caso;
        QString cuerpo;
        const char* error;
    } casos[] = {
        {"fuera de tabla", pd::Parrafo("#$Repetir#") + pd::Tabla({"#$Fin Repetir#"}),
         "Para poder repetir un registro debe estar dentro de una tabla"},
        {"sin fin", pd::Tabla({"#$Repetir##CODIGO#"}), "Falta el comando \"#$Fin Repetir#\""},
        {"fin fuera de tabla", pd::Tabla({"#$Repetir#"}) + pd::Parrafo("#$Fin Repetir#"),
         "Para poder repetir un registro debe estar dentro de una tabla"},
        {"fin en otra tabla", pd::Tabla({"#$Repetir#"}) + pd::Parrafo("") + pd::Tabla({"#$Fin Repetir#"}),
         "Para poder repetir un registro debe estar dentro de una tabla"},
    };
    for (const auto& c : casos) {
        try {
            combinar(pd::Construir(c.cuerpo));
            ADD_FAILURE() << c.caso << ": sin error";
        } catch (const ErrorInforme& e) {
            EXPECT_EQ(e.mensaje(), QString::fromUtf8(c.error)) << c.caso;
        }
    }
    EXPECT_THROW(combinar("no es un docx"), ErrorInforme);
}

// ---------------------------------------------------------------- whole runs

TEST_F(Combinar, EjecutarPorNombreConLaCondicionDelLlamador)
{
    guardarPlantilla("CARTA", 90, pd::Construir(pd::Parrafo("#CODIGO#: #NOMBRE#")));
    ejecutarInformePorNombre("CARTA", "AND GRUPO = 2", false);
    ASSERT_EQ(abiertos.size(), 1);
    // In the office's documents folder (by default "Pleitora" in the user's documents), named
    // after the template, who it is for and when.
    const QString carpeta = CarpetaDocumentos();
    EXPECT_EQ(carpeta, QDir(qEnvironmentVariable("PLEITORA_UNIDAD")).filePath("Documentos/Pleitora"));
    EXPECT_EQ(QFileInfo(abiertos.last()).absolutePath(), carpeta);
    EXPECT_TRUE(QFileInfo(abiertos.last()).fileName().startsWith("CARTA - OTRO GRUPO - 20")) << abiertos.last().toStdString();
    EXPECT_TRUE(abiertos.last().endsWith(".docx"));
    EXPECT_EQ(pd::Parrafos(ultimoAbierto()), QStringList{"4: OTRO GRUPO"});
    // It stays when the program clears its temporary files.
    BorrarFicherosTemporales();
    EXPECT_TRUE(QFile::exists(abiertos.last()));
    // The same again within the minute: a name of its own, the first one kept.
    ejecutarInformePorNombre("CARTA", "AND GRUPO = 2", false);
    ASSERT_EQ(abiertos.size(), 2);
    EXPECT_NE(abiertos[0], abiertos[1]);
    EXPECT_TRUE(QFile::exists(abiertos[0]));
    // A folder chosen in the office window.
    QTemporaryDir elegida;
    dm->ejecutar("UPDATE EMPRESA SET CARPETA_DOCUMENTOS = :c", {{"c", elegida.filePath("despacho/cartas")}});
    ejecutarInformePorNombre("CARTA", "AND GRUPO = 2", false);
    EXPECT_EQ(QFileInfo(abiertos.last()).absolutePath(), elegida.filePath("despacho/cartas"));
    // The progress window is gone.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<TfrmProgreso*>(w) && w->isVisible());

    // A condition with a text value, travelling as a parameter.
    ejecutarInformePorNombre("CARTA", "AND NOMBRE = 'García & <Hijos> \"Ñ\"'", false);
    EXPECT_EQ(pd::Parrafos(ultimoAbierto()), QStringList{"1: García & <Hijos> \"Ñ\""});
}

TEST_F(Combinar, FallosDeUnaEjecucion)
{
    guardarPlantilla("CARTA", 90, pd::Construir(pd::Parrafo("#NOMBRE#")));
    try {
        ejecutarInformePorNombre("NOHAY", "", false);
        ADD_FAILURE() << "sin error";
    } catch (const ErrorInforme& e) {
        EXPECT_EQ(e.mensaje(), "Informe no encontrado: NOHAY");
    }

    {
        // No row, and a record without code: nothing is opened.
        prueba::Respuestas r({mrOk, mrOk, mrOk});
        ejecutarInformePorNombre("CARTA", "AND GRUPO = 99", false);
        ejecutarInformePorNombre("CARTA", "AND GRUPO = ", false);
        ejecutarInformeDeRegistro("CARTA", 90, std::nullopt);
        EXPECT_EQ(r.textos(), (QStringList{"No existen registros", "No existen registros", "No existen registros"}));
        EXPECT_EQ(r.ultimo().tipo, mtInformacion);
    }
    EXPECT_TRUE(abiertos.isEmpty());

    // A condition that is no condition never runs.
    EXPECT_THROW(ejecutarInformePorNombre("CARTA", "AND GRUPO = 1; DELETE FROM PRUEBA_FUSION", false), ErrorInforme);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM PRUEBA_FUSION").toInt(), 4);

    // A source whose SQL fails: the template, the source, the SQL and the database's words.
    try {
        ejecutarInformePorNombre("CARTA", "AND NOEXISTE = 1", false);
        ADD_FAILURE() << "sin error";
    } catch (const ErrorInforme& e) {
        EXPECT_TRUE(e.mensaje().startsWith("Error ejecuntado el Informe CARTA de la Fuente PRUEBAS\r\r"
                                           "SELECT * FROM PRUEBA_FUSION WHERE 1 = 1 AND NOEXISTE = :CONDICION1 \r\r"))
            << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains("NOEXISTE")) << e.mensaje().toStdString();
    }

    // A Word 97 document that cannot be converted (no office suite here): said so, naming the
    // template and what to do, nothing opened, the template as it was.
    const QByteArray vieja = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(100, '\0');
    guardarPlantilla("VIEJA", 90, vieja);
    plataforma::docx::setProgramaConversor("/no/existe/soffice");
    try {
        ejecutarInformePorNombre("VIEJA", "AND GRUPO = 2", false);
        ADD_FAILURE() << "sin error";
    } catch (const ErrorInforme& e) {
        EXPECT_TRUE(e.mensaje().startsWith("La plantilla VIEJA está guardada en formato Word 97-2003 (.doc) y no se ha podido "
                                           "convertir a Word .docx (no está instalado LibreOffice (soffice))"))
            << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains("Instale LibreOffice")) << e.mensaje().toStdString();
    }
    plataforma::docx::setProgramaConversor(QString());
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_EQ(fb::escalar(dm->dbInformes, dm->transacion, "SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'VIEJA'").toByteArray(),
              vieja);

    // The desktop cannot open it: the user is told where the document is.
    abrir = false;
    try {
        ejecutarInformePorNombre("CARTA", "AND GRUPO = 2", false);
        ADD_FAILURE() << "sin error";
    } catch (const ErrorInforme& e) {
        EXPECT_TRUE(e.mensaje().contains(abiertos.last())) << e.mensaje().toStdString();
    }
    EXPECT_EQ(pd::Parrafos(ultimoAbierto()), QStringList{"OTRO GRUPO"});
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<TfrmProgreso*>(w) && w->isVisible());
}

TEST_F(Combinar, LasFuentesInstaladasConSusCatalogos)
{
    // An own client with formatted notes, a prospective one with the same code range, an opposing
    // party, a court, and a case file linking them.
    dm->ejecutar("INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')");
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL, OBSERVACIONES) VALUES (10, 'GARCÍA LÓPEZ, ANA', "
                 "'12345678Z', 'N', :o)",
                 {{"o", "{\\rtf1\\ansi Cliente {\\b preferente}\\par desde 2010}"}});
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'POTENCIAL', 'S')");
    dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, NIF) VALUES (20, 'CONTRARIO S.A.', 'B1')");
    dm->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (30, 'JUZGADO Nº 3')");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CUANTIA, FECHAALTA) "
                 "VALUES (5, 12, 2024, 1, 30000, '05.03.2016')");
    dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODIGO, CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (1, 5, 10, 'S')");
    dm->ejecutar("INSERT INTO EXPEDIENTES_CONTRARIOS (CODIGO, CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (1, 5, 20, 'S')");
    dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODIGO, CODEXPEDIENTE, CODJUZGADO, ASUNTO, PRINCIPAL) VALUES (1, 5, 30, '123/2024', 'S')");

    // Every field a catalogue offers is a column of its source, and the callers' conditions fit.
    const struct {
        int fuente, codigo;
    } fuentes[] = {{56, 10}, {57, 5}, {58, 20}};
    for (const auto& f : fuentes) {
        const QString query = fb::escalar(dm->dbInformes, dm->transacion, "SELECT QUERY FROM LIST_FUENTES WHERE CODFUENTE = :f",
                                          {{"f", f.fuente}}).toString();
        const CondicionInforme c = AnalizarCondicion(CondicionDeRegistro(f.fuente, f.codigo));
        Consulta q;
        q.setSql(ComponerSqlInforme(query, c.sql, "X"));
        q.setParametros(c.parametros);
        q.abrir();
        q.leerTodo();
        EXPECT_EQ(q.filasLeidas(), 1) << f.fuente;
        fb::Sentencia campos(dm->dbInformes, dm->transacion, "SELECT DESCRIP FROM LIST_CAMPOS WHERE CODFUENTE = :f ORDER BY NOMBRE");
        campos.setParam("f", f.fuente);
        campos.ejecutar();
        int cuantos = 0;
        while (campos.siguiente()) {
            ++cuantos;
            EXPECT_TRUE(q.tieneCampo(campos.valor(0).toString())) << f.fuente << " " << campos.valor(0).toString().toStdString();
        }
        EXPECT_GT(cuantos, 10) << f.fuente;
    }
    // A prospective client is not an own client.
    {
        prueba::Respuestas r({mrOk});
        guardarPlantilla("CLI", 56, pd::Construir(pd::Parrafo("#APEYNOM#")));
        ejecutarInformeDeRegistro("CLI", 56, 11);
        EXPECT_EQ(r.textos(), QStringList{"No existen registros"});
    }

    // A case-file letter as the case file window runs it, with the client's notes formatted.
    guardarPlantilla("EXP", 57, pd::Construir(pd::Parrafo("Exp. #NUMERO#/#ANO# de #NOMBRECLIENTE# contra #NOMBRECONTRARIO#")
                                              + pd::Parrafo("#JUZGADO# autos #JUZGADO_ASUNTO#, cuantía #CUANTIA,2#, #TIPO_ASUNTO#")
                                              + pd::Parrafo("Notas: #OBSERVACIONES#.")));
    dm->ejecutar("UPDATE EXPEDIENTES SET NOMBRECLIENTE = 'GARCÍA LÓPEZ, ANA', NOMBRECONTRARIO = 'CONTRARIO S.A.' WHERE CODIGO = 5");
    ejecutarInformePorNombre("EXP", "AND E.CODIGO = 5", false);
    const QByteArray doc = ultimoAbierto();
    EXPECT_EQ(pd::Parrafos(doc), (QStringList{"Exp. 12/2024 de GARCÍA LÓPEZ, ANA contra CONTRARIO S.A.",
                                              "JUZGADO Nº 3 autos 123/2024, cuantía 30.000,00, CIVIL",
                                              "Notas: Cliente preferente\ndesde 2010."}));
    pugi::xml_document x;
    ASSERT_TRUE(pd::Leer(doc, x));
    const pugi::xpath_node negrita = x.select_node("//w:r[w:rPr/w:b[not(@w:val)]]/w:t");
    ASSERT_TRUE(negrita);
    EXPECT_STREQ(negrita.node().text().get(), "preferente");

    // Opposing parties and own clients by their callers' conditions.
    // Opposing parties have notes of their own but no client: no client's notes for them.
    guardarPlantilla("CON", 58, pd::Construir(pd::Parrafo("#APEYNOM# (#NIF#) #OBSERVACIONES#")));
    ejecutarInformeDeRegistro("CON", 58, 20);
    EXPECT_EQ(pd::Parrafos(ultimoAbierto()), QStringList{"CONTRARIO S.A. (B1) ???"});
    ejecutarInformeDeRegistro("CLI", 56, 10);
    EXPECT_EQ(pd::Parrafos(ultimoAbierto()), QStringList{"GARCÍA LÓPEZ, ANA"});
}

// Case-file letters over the installed source, where a case file may have no principal client:
// its client placeholders come out empty, the notes among them, never a database error. One
// copy per case file, a repeat block over several, and a single case file without client.
TEST_F(Combinar, CartasDeExpedientesSinClientePrincipal)
{
    dm->ejecutar("INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')");
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL, OBSERVACIONES) VALUES (10, 'GARCÍA LÓPEZ, ANA', "
                 "'12345678Z', 'N', 'Cliente preferente')");
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL, OBSERVACIONES) VALUES (11, 'SECUNDARIO', "
                 "'B2', 'N', 'Su propio expediente')");
    for (int c : {5, 6, 7})
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO) VALUES (:C, :N, 2024, 1)", {{"C", c}, {"N", c + 7}});
    dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODIGO, CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (1, 5, 10, 'S')");
    dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODIGO, CODEXPEDIENTE, CODCLIENTE, PRINCIPAL) VALUES (2, 7, 11, 'S')");

    guardarPlantilla("CARTA", 57, pd::Construir(pd::Parrafo("#NUMERO#|#CLIENTE_NIF#|#OBSERVACIONES#|#CODCLIENTE#")));
    guardarPlantilla("LISTA", 57, pd::Construir(pd::Tabla({"#$Repetir##NUMERO#|#OBSERVACIONES##$Fin Repetir#"})
                                                + pd::Parrafo("#$TotalReg# expedientes")));
    struct Caso {
        const char* nombre;
        const char* plantilla;
        const char* condicion;
        QStringList esperado; // sorted
    };
    const Caso casos[] = {
        {"con cliente principal", "CARTA", "AND E.CODIGO = 5", {"12|12345678Z|Cliente preferente|10"}},
        {"sin ningún cliente", "CARTA", "AND E.CODIGO = 6", {"13|||"}},
        {"una copia por expediente", "CARTA", "AND E.ANO = 2024",
         {"12|12345678Z|Cliente preferente|10", "13|||", "14|B2|Su propio expediente|11", "[salto]", "[salto]"}},
        {"bloque repetido", "LISTA", "AND E.ANO = 2024", {"12 | Cliente preferente", "13 | ", "14 | Su propio expediente"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const qsizetype antes = abiertos.size();
        prueba::Respuestas r; // no message at all
        ejecutarInformePorNombre(c.plantilla, c.condicion, false);
        ASSERT_EQ(abiertos.size(), antes + 1);
        const QByteArray doc = ultimoAbierto();
        EXPECT_EQ(erroresXml(doc), "");
        QStringList leido = QString(c.plantilla) == "LISTA" ? pd::FilasTabla(doc) : pd::Parrafos(doc);
        leido.sort();
        EXPECT_EQ(leido, c.esperado);
        if (QString(c.plantilla) == "LISTA") EXPECT_TRUE(pd::Parrafos(doc).contains("3 expedientes"));
    }
}

// A merge that fails is told in Spanish, naming the template and, when a value could not be
// read, the placeholder and its row; never the database's own words.
TEST_F(Combinar, LosFallosNombranPlantillaYMarcador)
{
    // The notes of a client read with a code that is no number, as a run once did: the database
    // refuses the statement.
    ContextoCombinacion ctx;
    ctx.notasCliente = [](const QVariant&) {
        return dm->escalar("SELECT OBSERVACIONES FROM CLIENTES WHERE CODIGO = :C", {{"C", "no es un código"}}).toString();
    };
    try {
        combinar(pd::Construir(pd::Parrafo("#NOMBRE# #OBSERVACIONES#")),
                 "SELECT NOMBRE, CODIGO AS CODCLIENTE, NOTAS AS OBSERVACIONES FROM PRUEBA_FUSION WHERE GRUPO = 1 ORDER BY CODIGO", ctx);
        ADD_FAILURE() << "sin error";
    } catch (const ErrorInforme& e) {
        EXPECT_EQ(e.mensaje(), "No se ha podido leer el valor del marcador #OBSERVACIONES# en la base de datos (fila 1)");
    }

    // A template whose repeat block has no end, run as the windows run it.
    guardarPlantilla("ROTA", 90, pd::Construir(pd::Tabla({"#$Repetir##NOMBRE#"})));
    try {
        ejecutarInformePorNombre("ROTA", "AND GRUPO = 1", false);
        ADD_FAILURE() << "sin error";
    } catch (const ErrorInforme& e) {
        EXPECT_EQ(e.mensaje(), "No se ha podido generar el documento de la plantilla ROTA: Falta el comando \"#$Fin Repetir#\"");
    }
    EXPECT_TRUE(abiertos.isEmpty());
}

// Values as old data holds them: control characters (bell, vertical tab, form feed), CR LF and
// lone CRs, tabs, accents, XML's own characters and a text of 5,000 characters. Every document
// made is valid XML and keeps the text: line breaks and tabs become Word's own elements, a
// vertical tab a line break and a form feed a page break as Word means them, the rest of the
// control characters go. The office suite, when installed, opens it as well.
TEST_F(Combinar, ValoresConCaracteresDeControlDanSiempreXmlValido)
{
    fb::ejecutarDirecto(dm->datos, dm->transacion, "CREATE TABLE PRUEBA_CONTROL (CODIGO INTEGER, TEXTO VARCHAR(6000))");
    QString largo;
    while (largo.size() < 5000) largo += QStringLiteral("Núñez <&> \"ñ\" ");
    largo.truncate(5000);
    const struct {
        const char* nombre;
        QString valor;
        QString leido;
    } casos[] = {
        {"tabulador", "a\tb", "a\tb"},
        {"CR LF", "uno\r\ndos", "uno\ndos"},
        {"CR solo", "uno\rdos", "uno\ndos"},
        {"LF (el final se recorta, como todo valor)", "uno\ndos\n", "uno\ndos"},
        {"tabulador vertical", "uno\vdos", "uno\ndos"},
        {"salto de página", "uno\fdos", "uno[salto]dos"},
        {"campana y otros", QStringLiteral("a\x07" "b\x01" "c\x1B" "d\x7F"), QStringLiteral("abcd\x7F")},
        {"acentos y XML", "Ñúñez & <Hijos> \"x\" 'y' €", "Ñúñez & <Hijos> \"x\" 'y' €"},
        {"5.000 caracteres", largo, largo},
    };
    int codigo = 0;
    QStringList esperado;
    for (const auto& c : casos) {
        dm->ejecutar("INSERT INTO PRUEBA_CONTROL VALUES (:c, :t)", {{"c", ++codigo}, {"t", c.valor}});
        if (!esperado.isEmpty()) esperado << "[salto]";
        esperado << "[" + c.leido + "]";
    }
    const QByteArray doc = combinar(pd::Construir(pd::Parrafo("[#TEXTO#]")), "SELECT * FROM PRUEBA_CONTROL ORDER BY CODIGO");
    EXPECT_EQ(erroresXml(doc), "");
    const QStringList p = pd::Parrafos(doc);
    ASSERT_EQ(p.size(), esperado.size());
    for (int i = 0; i < p.size(); ++i) EXPECT_EQ(p[i], esperado[i]) << casos[i / 2].nombre;

    // The same in a repeat block (table cells), and with nothing but control characters.
    const QByteArray tabla = combinar(pd::Construir(pd::Tabla({"#$Repetir#[#TEXTO#]#$Fin Repetir#"})),
                                      "SELECT * FROM PRUEBA_CONTROL ORDER BY CODIGO");
    EXPECT_EQ(erroresXml(tabla), "");
    EXPECT_EQ(pd::FilasTabla(tabla).size(), std::size(casos));
    dm->ejecutar("UPDATE PRUEBA_CONTROL SET TEXTO = :t WHERE CODIGO = 1", {{"t", QStringLiteral("\x01\x02\x03")}});
    const QByteArray solo = combinar(pd::Construir(pd::Parrafo("#TEXTO#")), "SELECT * FROM PRUEBA_CONTROL WHERE CODIGO = 1");
    EXPECT_EQ(erroresXml(solo), "");
    EXPECT_EQ(pd::Parrafos(solo), QStringList{""});

    if (plataforma::docx::ProgramaConversor().isEmpty()) return; // no office suite on this machine
    QTemporaryDir dir;
    QFile f(dir.filePath("combinado.docx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc);
    f.close();
    QProcess soffice;
    soffice.start(plataforma::docx::ProgramaConversor(),
                  {"-env:UserInstallation=file://" + dir.filePath("perfil"), "--headless", "--convert-to", "pdf", "--outdir",
                   dir.path(), f.fileName()});
    ASSERT_TRUE(soffice.waitForFinished(180000));
    EXPECT_TRUE(QFileInfo(dir.filePath("combinado.pdf")).size() > 0) << soffice.readAll().toStdString();
}

// A client's note merged into a letter: the text in the notes editor's own font and size (what
// most of the note is written in) takes the letter's, that of the placeholder; a word the note
// gave another font and size on purpose keeps them, and its bold stays.
TEST_F(Combinar, LaNotaTomaLaLetraDeLaCarta)
{
    const QString nota = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Sans Serif;}"
                         "{\\f1\\fnil\\fcharset0 Courier New;}}\\pard\\plain\\f0\\fs18 Cliente desde 2010, "
                         "\\plain\\f1\\fs28\\b muy puntual\\plain\\f0\\fs18  en los pagos.\\par}";
    ContextoCombinacion ctx;
    ctx.notasCliente = [&](const QVariant& codigo) { return codigo.toInt() == 1 ? nota : QString(); };
    const QString plantilla = "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/><w:sz w:val=\"22\"/></w:rPr>"
                              "<w:t xml:space=\"preserve\">Notas: #OBSERVACIONES#.</w:t></w:r></w:p>";
    const QByteArray doc = combinar(pd::Construir(plantilla),
                                    "SELECT CODIGO AS CODCLIENTE, NOTAS AS OBSERVACIONES FROM PRUEBA_FUSION WHERE CODIGO = 1", ctx);
    EXPECT_EQ(pd::Parrafos(doc), QStringList{"Notas: Cliente desde 2010, muy puntual en los pagos.."});
    pugi::xml_document x;
    ASSERT_TRUE(pd::Leer(doc, x));
    auto formato = [&](const char* texto) {
        const pugi::xpath_node t = x.select_node(QStringLiteral("//w:r[w:t[contains(., '%1')]]").arg(texto).toUtf8().constData());
        const pugi::xml_node rPr = t.node().child("w:rPr");
        const pugi::xml_node b = rPr.child("w:b");
        return std::make_tuple(std::string(rPr.child("w:rFonts").attribute("w:ascii").value()),
                               std::string(rPr.child("w:sz").attribute("w:val").value()),
                               b && std::string(b.attribute("w:val").value()) != "0");
    };
    EXPECT_EQ(formato("Cliente desde"), std::make_tuple(std::string("Calibri"), std::string("22"), false));
    EXPECT_EQ(formato("en los pagos"), std::make_tuple(std::string("Calibri"), std::string("22"), false));
    EXPECT_EQ(formato("muy puntual"), std::make_tuple(std::string("Courier New"), std::string("28"), true));
}

// A template kept in Word 97-2003 format is converted once by the office suite and stored
// converted, so that the next run finds a .docx. Only where the office suite is installed.
TEST_F(Combinar, PlantillaDocConvertidaUnaVezYGuardada)
{
    if (plataforma::docx::ProgramaConversor().isEmpty()) GTEST_SKIP() << "sin LibreOffice (soffice) en esta máquina";
    QTemporaryDir dir;
    QFile f(dir.filePath("carta.docx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pd::Construir(pd::Parrafo("Estimado #NOMBRE#:")));
    f.close();
    QProcess soffice;
    soffice.start(plataforma::docx::ProgramaConversor(), {"-env:UserInstallation=file://" + dir.filePath("perfil"), "--headless",
                                                          "--convert-to", "doc", "--outdir", dir.path(), f.fileName()});
    ASSERT_TRUE(soffice.waitForFinished(180000));
    QFile d(dir.filePath("carta.doc"));
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    const QByteArray doc = d.readAll();
    ASSERT_EQ(plataforma::docx::DetectarFormato(doc), plataforma::docx::Formato::Doc);
    guardarPlantilla("CARTADOC", 90, doc);
    ejecutarInformePorNombre("CARTADOC", "AND GRUPO = 2", false);
    EXPECT_EQ(pd::Parrafos(ultimoAbierto()).join("").trimmed(), "Estimado OTRO GRUPO:");
    const QByteArray guardada =
        fb::escalar(dm->dbInformes, dm->transacion, "SELECT DOCUMENTO FROM LIST_INFORME WHERE NOMBRECORTO = 'CARTADOC'").toByteArray();
    EXPECT_EQ(plataforma::docx::DetectarFormato(guardada), plataforma::docx::Formato::Docx);
}

TEST_F(Combinar, TablasDePlantillas)
{
    // The starting documents of the three sources, and the key procedure after them.
    Consulta q;
    q.setBase(Consulta::Base::Informes);
    q.setSql("SELECT CODLISTADO, CODFUENTE, DOCUMENTO FROM LIST_INFORME WHERE CODLISTADO <= 3 ORDER BY CODLISTADO");
    q.abrir();
    q.leerTodo();
    ASSERT_EQ(q.filasLeidas(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(q.valorEn(i, "CODFUENTE").toInt(), 56 + i);
        EXPECT_TRUE(q.valorEn(i, "DOCUMENTO").isNull());
    }
    const int primero = fb::ejecutarProcedimiento(dm->dbInformes, dm->transacion, "LIST_NUEVOINFORME").valor("CODIGO").toInt();
    EXPECT_EQ(primero, 4);

    // Short names are unique across sources; a template needs a known source.
    guardarPlantilla("UNICA", 56, pd::Construir(pd::Parrafo("x")));
    try {
        guardarPlantilla("UNICA", 57, pd::Construir(pd::Parrafo("x")));
        ADD_FAILURE() << "sin error";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esDuplicado());
    }
    try {
        guardarPlantilla("SINFUENTE", 12345, QByteArray());
        ADD_FAILURE() << "sin error";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esClaveForanea());
    }
    // A template never designed (the copy of a starting document) merges as a blank page.
    fb::ejecutar(dm->dbInformes, dm->transacion,
                 "INSERT INTO LIST_INFORME (CODLISTADO, CODFUENTE, DESCRIP, NOMBRECORTO, CODTEMA) VALUES (50, 90, 'VACIA', 'VACIA', 13)");
    ejecutarInformePorNombre("VACIA", "AND GRUPO = 2", false);
    EXPECT_EQ(pd::Parrafos(ultimoAbierto()), QStringList{""});
}
