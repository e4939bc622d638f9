// The accounting tables as the database keeps them: keys shared by both journals, the accounts a
// new office starts with, an account the journal uses cannot go, and the users behind the lines.
#include "support/entorno.h"
#include "core/util/apuntes.h"

#include <gtest/gtest.h>

using prueba::BaseDatosPrueba;

TEST(EsquemaContable, ClavesNuevasTambienParaOtroPuesto)
{
    BaseDatosPrueba bd;
    auto otra = bd.segundaConexion();
    for (const char* procedimiento : {"CODDIARIO", "CODAMORTIZACIONES"}) {
        SCOPED_TRACE(procedimiento);
        const int primera = dm->nuevoCodigo(procedimiento);
        const int deOtro = otra->nuevoCodigo(procedimiento);
        EXPECT_GT(primera, 0);
        EXPECT_GT(deOtro, primera);
        EXPECT_GT(dm->nuevoCodigo(procedimiento), deOtro);
    }
    otra->desconectar();
}

// The lines of a year move to the other journal and back with their keys and every column.
TEST(EsquemaContable, LasLineasPasanDeUnDiarioAlOtroEnteras)
{
    BaseDatosPrueba bd;
    const int codigo = InsertarApunte({.asiento = 3, .cuentaDebe = "129-0000000", .fecha = QDate(2023, 12, 31),
                                       .importe = Currency::deTexto("10.5"), .comentario = "Asiento de Cierre",
                                       .gastosNif = "B12345678"});
    const QVariantMap antes = dm->primeraFila("SELECT * FROM DIARIO");
    dm->ejecutar("INSERT INTO DIARIO_HISTORICO SELECT * FROM DIARIO");
    dm->ejecutar("DELETE FROM DIARIO");
    EXPECT_EQ(dm->primeraFila("SELECT * FROM DIARIO_HISTORICO"), antes);
    dm->ejecutar("INSERT INTO DIARIO SELECT * FROM DIARIO_HISTORICO");
    EXPECT_EQ(dm->escalar("SELECT CODIGO FROM DIARIO").toInt(), codigo);
    // A new line never takes the key of a line kept in the other journal.
    EXPECT_GT(InsertarApunte({.asiento = 4, .cuentaHaber = "129-0000000", .fecha = QDate(2024, 1, 1)}), codigo);
}

TEST(EsquemaContable, CuentasConLasQueEmpiezaUnDespacho)
{
    BaseDatosPrueba bd;
    // The closing posts the result to 129; depreciation credits 280, 281 and 282.
    for (const char* cuenta : {"129-0000000", "280-0000000", "281-0000000", "282-0000000"}) {
        SCOPED_TRACE(cuenta);
        EXPECT_FALSE(DescripcionCuenta(cuenta).isEmpty());
    }
}

TEST(EsquemaContable, PorcentajesConDosDecimales)
{
    BaseDatosPrueba bd;
    dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA, REC_EQUI) VALUES ('472-0000021', 'IVA', :I, :R)",
                 {{"I", QVariant::fromValue(Currency::deTexto("9.5"))}, {"R", QVariant::fromValue(Currency::deTexto("5.2"))}});
    const QVariantMap f = dm->primeraFila("SELECT PORCENTAJEIVA, REC_EQUI FROM CONTA_CUENTAS WHERE CUENTA = '472-0000021'");
    EXPECT_EQ(f["PORCENTAJEIVA"].toDouble(), 9.5);
    EXPECT_EQ(f["REC_EQUI"].toDouble(), 5.2);
}

// Whatever removes it (a window of this workstation, another workstation, a statement), an
// account the journal of any year uses stays, and so does its code.
TEST(EsquemaContable, CuentaUsadaEnElDiarioNoSeBorraNiCambiaDeCodigo)
{
    struct Caso {
        const char* nombre;
        const char* linea; // :C the account
    };
    const Caso casos[] = {
        {"debe", "INSERT INTO DIARIO (CODIGO, ASIENTO, CUENTA_DEBE, EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (1, 1, :C, 2024, 'S')"},
        {"haber", "INSERT INTO DIARIO (CODIGO, ASIENTO, CUENTA_HABER, EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (1, 1, :C, 2024, 'S')"},
        {"contrapartida",
         "INSERT INTO DIARIO (CODIGO, ASIENTO, CUENTA_DEBE, CUENTA_CONTRAPARTIDA, EJERCICIO_CONTABLE, ASIENTODIRECTO) "
         "VALUES (1, 1, '472-0000021', :C, 2024, 'S')"},
        {"otro ejercicio",
         "INSERT INTO DIARIO_HISTORICO (CODIGO, ASIENTO, CUENTA_HABER, EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (1, 1, :C, 2020, 'S')"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000001', 'CLIENTE')");
        dm->ejecutar(c.linea, {{"C", "430-0000001"}});
        for (const char* sql : {"DELETE FROM CONTA_CUENTAS WHERE CUENTA = '430-0000001'",
                                "UPDATE CONTA_CUENTAS SET CUENTA = '430-0000002' WHERE CUENTA = '430-0000001'"}) {
            SCOPED_TRACE(sql);
            try {
                dm->ejecutar(sql);
                ADD_FAILURE() << "accepted";
            } catch (const fb::ErrorBD& e) {
                EXPECT_TRUE(e.esExcepcion()) << e.mensaje().toStdString();
                EXPECT_EQ(e.textoExcepcion(), "No se puede eliminar esta cuenta porque está incluida en el diario");
            }
        }
        // Its other columns still change.
        EXPECT_EQ(dm->ejecutar("UPDATE CONTA_CUENTAS SET DESCRIPCION = 'CLIENTE 1' WHERE CUENTA = '430-0000001'"), 1);
        // Once no line uses it, it goes.
        dm->ejecutar("DELETE FROM DIARIO");
        dm->ejecutar("DELETE FROM DIARIO_HISTORICO");
        EXPECT_EQ(dm->ejecutar("DELETE FROM CONTA_CUENTAS WHERE CUENTA = '430-0000001'"), 1);
    }
}

TEST(EsquemaContable, UnUsuarioConApuntesOAmortizacionesNoSeBorra)
{
    const char* filas[] = {
        "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (1, 1, 900, 2024, 'S')",
        "INSERT INTO DIARIO_HISTORICO (CODIGO, ASIENTO, CODUSUARIO, EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (1, 1, 900, 2020, 'S')",
        "INSERT INTO AMORTIZACIONES (CODIGO, CODUSUARIO, CONCEPTO) VALUES (1, 900, 'Ordenador')",
    };
    for (const char* fila : filas) {
        SCOPED_TRACE(fila);
        BaseDatosPrueba bd;
        dm->ejecutar("INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (900, 'CONTABLE')");
        dm->ejecutar(fila);
        try {
            dm->ejecutar("DELETE FROM USUARIOS WHERE CODIGO = 900");
            ADD_FAILURE() << "accepted";
        } catch (const fb::ErrorBD& e) {
            EXPECT_TRUE(e.esClaveForanea()) << e.mensaje().toStdString();
        }
        // A line cannot name a user that does not exist.
        EXPECT_THROW(dm->ejecutar(QString(fila).replace("VALUES (1, ", "VALUES (2, ").replace("900", "901")), fb::ErrorBD);
    }
}
