object frmDestination: TForm
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = '$TITLE$ Setup'
  ClientHeight = 390
  ClientWidth = 530
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  ActiveControl = edtFolder
  PixelsPerInch = 96
  TextHeight = 13
  object pnlHeader: TPanel
    Left = 0
    Top = 0
    Width = 530
    Height = 60
    BevelOuter = bvNone
    Color = clWindow
    ParentBackground = False
    TabOrder = 0
    object lblHeaderTitle: TLabel
      Left = 20
      Top = 11
      Width = 420
      Height = 16
      AutoSize = False
      Caption = 'Destination Folder'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -12
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object lblHeaderText: TLabel
      Left = 34
      Top = 32
      Width = 420
      Height = 14
      AutoSize = False
      Caption = 'Choose the folder in which Setup installs $TITLE$.'
    end
    object imgHeader: TImage
      Left = 468
      Top = 6
      Width = 48
      Height = 48
      Center = True
      Picture.Data = {
        0954506E67496D61676589504E470D0A1A0A0000000D49484452000000300000
        003008060000005702F9870000035A4944415478DAED595D4B145118F627CC4F
        D85F105E741144B0D0456284915494542251207D48444144DA55D9555D246164
        1F98142A6312B52CA27D9890159A54AC28AE269B62D9E86E9A66F5B6CF70DE38
        8EB3E3EEECCCEC2CEC8187DD1DCF0CCF73CEF3BC673CA788888AF21945050105
        010501EE3DFCEFCAA202E4A580A5C96735F32FCE6A00BEE78D80156D2418EFAB
        8BCE759F2019B886BFF956C09F9FB38185A19BAA91B811E883BEBE11008F2F8D
        3DA95B8FB811B8C7897C6475F3F2D4EB4A783C53F20CDC8B67782E005E4EF4D7
        0FD8256E049E65371FAEF8DC2EECE4C3559FDB4526F9484BC04CF874D42BF28C
        F18EE351C7047CBA5142A3F776D1D7A7475D27FEA5A38AFA2E072974A6981C15
        C0186FD943DFBB8E394EFC5BB89ADE5DDBA61367B82200883496D2646B8563E4
        3F349651D7B98DABC8BB2A80317C6B074D7756D9263EF6A0827A6A37AD21EE99
        0046A6F9907D6E05CF0430261EEEB3CC077C3ED8B07D5DE23913C0F988B51F58
        433ED2546EEA73DF0990F331F3F8307D6E3B68E973DF0A60D8215E10E08580E7
        974A69FC6533C56311921B7EE3FAABAB7BFD29A0AB768B4E5027BB9CA0EE895E
        6A18BCFB1F8F4642FA75D1D42414DF0800791E7190DDDC52461BEE6C35457DFF
        7516A225519C73014C1EA476771E49495C4649DB7E8ACC8EB20825A702D836E9
        92073043102166A22767021058B64DBAC4390755A15374BEF70A6722684BC0C8
        FD43D16C04E8D52649C8CAF33279611BBD813CAEC712D3F879DB9680DFCB3F94
        99B7CD757605C0FBA836E98C3EFA7193EF69FED8CE59B0FF4FFDAFF874603274
        51CD5480D13EC8C19BA9413AD97D61157994506E980579C6D0573425EB6D9585
        D8FBE0586BF5805D0120CFEB00871A65931BEC62B41BB2609683AC36B6E622E1
        CAE1A6722D5301D268EA6465F2A9CAAC744FC0D1ADC5F5F2C119803D6442C2D3
        6B1A46DA2C1B1800D1DCD9DC4D950FB90A1949B1958C15C70CA20AA9AE6FAF23
        1F72D98500F162A65BC558320531CB3542F2FF4ECF0E386687D41AE423F90AA1
        256700071C2A66012BAB5184D5EA2C89ECF1FC8809F958598C73D9C3A786F268
        1491C6A296F285CEEB433990D03013567E67DB8891CFFE6DD46128C20E3A4154
        23944810C627B2C0B910FD8AFD7ACC1A14EF369A493555CD02EBE7736245080A
        50E1A0BB20C05BFC03C61943DD9F87C2020000000049454E44AE426082}
    end
  end
  object bvlHeader: TBevel
    Left = 0
    Top = 60
    Width = 530
    Height = 2
    Shape = bsBottomLine
  end
  object lblIntro: TLabel
    Left = 20
    Top = 78
    Width = 490
    Height = 44
    AutoSize = False
    Caption = 
      'Setup installs $TITLE$ in the folder below. To install it in a diff' +
      'erent folder, type the folder'#39's name or click Browse and choose an' +
      'other folder. A folder that does not exist yet is created.'
    WordWrap = True
  end
  object grpFolder: TGroupBox
    Left = 20
    Top = 136
    Width = 490
    Height = 64
    Caption = 'Destination Folder'
    TabOrder = 1
    object edtFolder: TEdit
      Left = 14
      Top = 27
      Width = 364
      Height = 23
      Hint = 'TARGETDIR'
      TabOrder = 0
      Tag = 2
    end
    object btnBrowse: TButton
      Left = 390
      Top = 26
      Width = 86
      Height = 25
      Caption = 'B&rowse...'
      TabOrder = 1
      Tag = 4
    end
  end
  object lblEmpty: TLabel
    Left = 20
    Top = 212
    Width = 490
    Height = 14
    AutoSize = False
    Caption = 'Enter a folder to continue.'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Visible = False
  end
  object bvlButtons: TBevel
    Left = 0
    Top = 340
    Width = 530
    Height = 2
    Align = alNone
    Shape = bsTopLine
  end
  object btnBack: TButton
    Left = 264
    Top = 352
    Width = 80
    Height = 25
    Caption = '< &Back'
    Enabled = True
    TabOrder = 12
    Tag = 2
  end
  object btnNext: TButton
    Left = 344
    Top = 352
    Width = 80
    Height = 25
    Caption = '&Next >'
    Default = True
    Enabled = True
    TabOrder = 11
    Tag = 1
  end
  object btnCancel: TButton
    Left = 438
    Top = 352
    Width = 80
    Height = 25
    Caption = 'Cancel'
    Cancel = True
    Enabled = True
    TabOrder = 13
    Tag = 3
  end
end
