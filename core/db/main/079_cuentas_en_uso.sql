-- An account of the chart that something still to be posted uses keeps its code: a client's
-- ledger accounts (CLIENTES.CUENTACONTABLE, CUENTACONTABLE2, CUENTACONTABLE3), the accounts of a
-- retainer (IGUALAS) or of an invoice record without a case file (FACTURAS), the billing defaults
-- (IVA_IRPF) and the accounts of a depreciation charge not yet posted. The refusal names who uses
-- it, so that the user knows what to change first. Lines of the journal keep their accounts
-- through CONTA_CUENTAS_BUD, which speaks first.

CREATE EXCEPTION E_CUENTA_EN_USO 'No se puede eliminar esta cuenta porque está en uso';

SET TERM ^ ;

CREATE TRIGGER CONTA_CUENTAS_EN_USO FOR CONTA_CUENTAS ACTIVE BEFORE UPDATE OR DELETE POSITION 1 AS
DECLARE VARIABLE V_CUENTA VARCHAR(11);
DECLARE VARIABLE V_QUIEN VARCHAR(200);
DECLARE VARIABLE V_GRUPO CHAR(3);
BEGIN
  IF (NOT (DELETING OR NEW.CUENTA <> OLD.CUENTA)) THEN EXIT;
  V_CUENTA = TRIM(OLD.CUENTA);
  V_QUIEN = NULL;

  SELECT FIRST 1 'el cliente ' || TRIM(C.APEYNOM) FROM CLIENTES C
    WHERE C.CUENTACONTABLE = :V_CUENTA OR C.CUENTACONTABLE2 = :V_CUENTA OR C.CUENTACONTABLE3 = :V_CUENTA
    ORDER BY C.APEYNOM
    INTO :V_QUIEN;

  IF (V_QUIEN IS NULL) THEN
    SELECT FIRST 1 'la iguala ' || I.NUMERO || '/' || I.ANO || ' de ' || TRIM(C.APEYNOM)
      FROM IGUALAS I LEFT JOIN CLIENTES C ON C.CODIGO = I.CODCLIENTE
      WHERE I.CUENTA_HONORARIOS = :V_CUENTA OR I.CUENTA_IVA = :V_CUENTA OR I.CUENTA_IRPF = :V_CUENTA
         OR I.CUENTA_CLIENTE = :V_CUENTA OR I.CUENTA_PROVISION = :V_CUENTA
      ORDER BY I.ANO, I.NUMERO
      INTO :V_QUIEN;

  IF (V_QUIEN IS NULL) THEN
    SELECT FIRST 1 'la factura sin expediente ' || F.NUMERO || '/' || F.ANO || ' de ' || TRIM(C.APEYNOM)
      FROM FACTURAS F LEFT JOIN CLIENTES C ON C.CODIGO = F.CODCLIENTE
      WHERE F.CUENTA_HONORARIOS = :V_CUENTA OR F.CUENTA_IVA = :V_CUENTA OR F.CUENTA_IRPF = :V_CUENTA
         OR F.CUENTA_CLIENTE = :V_CUENTA OR F.CUENTA_PROVISION = :V_CUENTA
      ORDER BY F.ANO, F.NUMERO
      INTO :V_QUIEN;

  IF (V_QUIEN IS NULL AND EXISTS (SELECT 1 FROM IVA_IRPF P
                                  WHERE P.CUENTA_HONORARIO = :V_CUENTA OR P.CONTRA_PROVISION = :V_CUENTA
                                     OR P.CONTRA_COBROS = :V_CUENTA)) THEN
    V_QUIEN = 'la configuración de facturación';

  -- A charge still to post: its expense account, and the accumulated-depreciation account it
  -- credits (280, 281, 282 for the groups 680, 681, 682).
  IF (V_QUIEN IS NULL) THEN
    SELECT FIRST 1 'la amortización pendiente ' || TRIM(COALESCE(A.CONCEPTO, ''))
      FROM AMORTIZACIONES A
      WHERE A.CUENTA_AMORTIZA = :V_CUENTA AND COALESCE(A.CONTABILIZADO, 'N') <> 'S'
      ORDER BY A.FECHA
      INTO :V_QUIEN;
  IF (V_QUIEN IS NULL AND V_CUENTA IN ('280-0000000', '281-0000000', '282-0000000')) THEN
  BEGIN
    V_GRUPO = '68' || SUBSTRING(V_CUENTA FROM 3 FOR 1);
    SELECT FIRST 1 'la amortización pendiente ' || TRIM(COALESCE(A.CONCEPTO, ''))
      FROM AMORTIZACIONES A
      WHERE A.CUENTA_AMORTIZA STARTING WITH :V_GRUPO AND COALESCE(A.CONTABILIZADO, 'N') <> 'S'
      ORDER BY A.FECHA
      INTO :V_QUIEN;
  END

  IF (V_QUIEN IS NOT NULL) THEN
    EXCEPTION E_CUENTA_EN_USO 'No se puede eliminar la cuenta ' || V_CUENTA || ' porque la usa ' || V_QUIEN;
END^

SET TERM ; ^

-- The earlier refusal for depreciation charges, which names nobody, comes after this one.
ALTER TRIGGER CONTA_CUENTAS_AMORTIZACIONES POSITION 2;
