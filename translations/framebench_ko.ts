<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Framebench</source>
        <translation>Framebench 정보</translation>
    </message>
    <message>
        <source>Framebench Version 1.0</source>
        <translation>Framebench 버전 1.0</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>CFrameTestDlg</name>
    <message>
        <source>Frame Bench ver 1.3</source>
        <translation>Frame Bench ver 1.3</translation>
    </message>
    <message>
        <source>Comm Port</source>
        <translation>통신 포트</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>통신 속도</translation>
    </message>
    <message>
        <source>CONNECT</source>
        <translation>연결</translation>
    </message>
    <message>
        <source>1. Header</source>
        <translation>1. 헤더</translation>
    </message>
    <message>
        <source>2. SlaveNo</source>
        <translation>2. 슬레이브 번호</translation>
    </message>
    <message>
        <source>3. Data</source>
        <translation>3. 데이터</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 바이트</translation>
    </message>
    <message>
        <source>2 bytes</source>
        <translation>2 바이트</translation>
    </message>
    <message>
        <source>4 bytes</source>
        <translation>4 바이트</translation>
    </message>
    <message>
        <source>4. CRC</source>
        <translation>4. CRC</translation>
    </message>
    <message>
        <source>5. Tail</source>
        <translation>5. 테일</translation>
    </message>
    <message>
        <source>CLEAR</source>
        <translation>지우기</translation>
    </message>
    <message>
        <source>SEND &gt;&gt;</source>
        <translation>보내기 &gt;&gt;</translation>
    </message>
    <message>
        <source>   [Header]</source>
        <translation>   [헤더]</translation>
    </message>
    <message>
        <source>Slv</source>
        <translation>국번</translation>
    </message>
    <message>
        <source>REFRESH</source>
        <translation>새로 고침</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>값</translation>
    </message>
    <message>
        <source>BYTE :</source>
        <translation>BYTE :</translation>
    </message>
    <message>
        <source>CHAR :</source>
        <translation>CHAR :</translation>
    </message>
    <message>
        <source>WORD :</source>
        <translation>WORD :</translation>
    </message>
    <message>
        <source>SHORT :</source>
        <translation>SHORT :</translation>
    </message>
    <message>
        <source>DWORD :</source>
        <translation>DWORD :</translation>
    </message>
    <message>
        <source>LONG :</source>
        <translation>LONG :</translation>
    </message>
</context>
<context>
    <name>tavo::CFrameTestDlg</name>
    <message>
        <source>&amp;Help</source>
        <translation>도움말(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About Framebench...</source>
        <translation>Framebench 정보(&amp;A)...</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>연결</translation>
    </message>
    <message>
        <source>connection failed.</source>
        <translation>연결하지 못했습니다.</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>연결 끊기</translation>
    </message>
    <message>
        <source>The frame is full: it holds no more than %1 bytes.</source>
        <translation>프레임이 가득 찼습니다. 프레임에는 %1바이트까지만 넣을 수 있습니다.</translation>
    </message>
    <message>
        <source>There is NO data to insert.</source>
        <translation>넣을 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>Failed to convert.</source>
        <translation>숫자로 변환하지 못했습니다.</translation>
    </message>
    <message>
        <source>The number inserted is bigger than expected.</source>
        <translation>입력한 숫자가 허용 범위를 벗어납니다.</translation>
    </message>
    <message>
        <source>No data to calculate the CRC.</source>
        <translation>CRC를 계산할 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>It&apos;s NOT connected yet.</source>
        <translation>아직 연결되지 않았습니다.</translation>
    </message>
    <message>
        <source>WriteComm Error</source>
        <translation>WriteComm 오류</translation>
    </message>
    <message>
        <source>m_nLenBuffSendModified != dwWritten</source>
        <translation>m_nLenBuffSendModified != dwWritten</translation>
    </message>
</context>
    <context>
        <name>tavo::CFrameTestDlg</name>
        <message>
            <source>Permission denied on %1: add your user to the 'dialout' group (sudo usermod -aG dialout $USER), then log out and in again.</source>
            <translation>%1 장치를 열 권한이 없습니다: 사용자를 'dialout' 그룹에 추가하고(sudo usermod -aG dialout $USER) 로그아웃했다가 다시 로그인하십시오.</translation>
        </message>
        <message>
            <source>%1 is in use by another program: close that program, then connect again.</source>
            <translation>%1 장치를 다른 프로그램이 사용 중입니다: 그 프로그램을 닫은 뒤 다시 연결하십시오.</translation>
        </message>
        <message>
            <source>%1 refused the connection: check the gateway's address and port, and that it is on.</source>
            <translation>%1 이(가) 연결을 거부했습니다: 게이트웨이의 주소와 포트, 전원이 켜져 있는지 확인하십시오.</translation>
        </message>
        <message>
            <source>No answer from %1 within 3 s: check the address and the network.</source>
            <translation>%1 에서 3초 안에 응답이 없습니다: 주소와 네트워크를 확인하십시오.</translation>
        </message>
        <message>
            <source>The host of %1 is not known: check the name.</source>
            <translation>%1 의 호스트를 알 수 없습니다: 이름을 확인하십시오.</translation>
        </message>
        <message>
            <source>%1 did not set the baud rate: is it an RFC 2217 gateway?</source>
            <translation>%1 이(가) 통신 속도를 설정하지 않았습니다: RFC 2217 게이트웨이가 맞습니까?</translation>
        </message>
    </context>
</TS>
