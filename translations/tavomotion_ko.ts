<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
  <context>
    <name>CAboutDlg</name>
    <message>
      <source>About Tavo-MOTION Vima-Q GUI</source>
      <translation>Tavo-MOTION Vima-Q GUI 정보</translation>
    </message>
    <message>
      <source>Vima-Q GUI Version : </source>
      <translation>Vima-Q GUI 버전 : </translation>
    </message>
    <message>
      <source>Supported firmware version :</source>
      <translation>지원 펌웨어 버전 :</translation>
    </message>
    <message>
      <source>1) Tavo-SERVO Vima-Q-ST : V06 ~
2) Tavo-SERVO Vima-Q-ALL : V06 ~
3) Tavo-SERVO Vima-Q-ALL ABS : V06 ~
4) Tavo-SERVO Vima-Q-MINI : V06 ~
5) Tavo-STEP Vima-Q-ST : V06 ~
6) Tavo-STEP Vima-Q-ALL : V06 ~
7) Tavo-STEP Vima-Q-MINI : V06 ~
8) Tavo-Relaxis : V06 ~</source>
      <translation>1) Tavo-SERVO Vima-Q-ST : V06 ~
2) Tavo-SERVO Vima-Q-ALL : V06 ~
3) Tavo-SERVO Vima-Q-ALL ABS : V06 ~
4) Tavo-SERVO Vima-Q-MINI : V06 ~
5) Tavo-STEP Vima-Q-ST : V06 ~
6) Tavo-STEP Vima-Q-ALL : V06 ~
7) Tavo-STEP Vima-Q-MINI : V06 ~
8) Tavo-Relaxis : V06 ~</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>확인</translation>
    </message>
    <message>
      <source>Vima-Q GUI Version : %1 (rev.%2)</source>
      <translation>Vima-Q GUI 버전 : %1 (rev.%2)</translation>
    </message>
  </context>
  <context>
    <name>CChildFrame</name>
    <message>
      <source>Board List</source>
      <translation>보드 목록</translation>
    </message>
    <message>
      <source>Parameter List</source>
      <translation>파라미터 목록</translation>
    </message>
    <message>
      <source>Axis Parameter</source>
      <translation>축 파라미터</translation>
    </message>
    <message>
      <source>Motion Test</source>
      <translation>모션 테스트</translation>
    </message>
    <message>
      <source>Repeat Test</source>
      <translation>반복 테스트</translation>
    </message>
    <message>
      <source>I/O Monitoring</source>
      <translation>I/O 모니터링</translation>
    </message>
    <message>
      <source>I/O Setting</source>
      <translation>I/O 설정</translation>
    </message>
    <message>
      <source>Position Table</source>
      <translation>위치 테이블</translation>
    </message>
  </context>
  <context>
    <name>CDlgConnect</name>
    <message>
      <source>Connect to Tavo-MOTION VimaQ</source>
      <translation>Tavo-MOTION VimaQ에 연결</translation>
    </message>
    <message>
      <source>Communication Port</source>
      <translation>통신 포트</translation>
    </message>
    <message>
      <source>Port No.</source>
      <translation>포트 번호</translation>
    </message>
    <message>
      <source>Baudrate</source>
      <translation>통신 속도</translation>
    </message>
    <message>
      <source>Connect</source>
      <translation>연결</translation>
    </message>
    <message>
      <source>For Windows 2k, XP</source>
      <translation>Windows 2k, XP용</translation>
    </message>
    <message>
      <source>File Ver. %1 (rev.%2)</source>
      <translation>파일 버전 %1 (rev.%2)</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>오류</translation>
    </message>
    <message>
      <source>Connection failed.
Communication Converter was NOT found.</source>
      <translation>연결에 실패했습니다.
통신 변환기를 찾을 수 없습니다.</translation>
    </message>
    <message>
      <source>No drive of Tavo-MOTION Vima-Q product was found.</source>
      <translation>Tavo-MOTION Vima-Q 제품의 드라이브를 찾을 수 없습니다.</translation>
    </message>
  </context>
  <context>
    <name>CMainFrame</name>
    <message>
      <source>Tavo-MOTION Vima-Q GUI Program</source>
      <translation>Tavo-MOTION Vima-Q GUI 프로그램</translation>
    </message>
    <message>
      <source>&amp;File</source>
      <translation>파일(&amp;F)</translation>
    </message>
    <message>
      <source>&amp;View</source>
      <translation>보기(&amp;V)</translation>
    </message>
    <message>
      <source>&amp;Help</source>
      <translation>도움말(&amp;H)</translation>
    </message>
    <message>
      <source>Toolbar</source>
      <translation>도구 모음</translation>
    </message>
    <message>
      <source>&amp;Connect</source>
      <translation>연결(&amp;C)</translation>
    </message>
    <message>
      <source>Connect</source>
      <translation>연결</translation>
    </message>
    <message>
      <source>E&amp;xit</source>
      <translation>끝내기(&amp;X)</translation>
    </message>
    <message>
      <source>Exit</source>
      <translation>끝내기</translation>
    </message>
    <message>
      <source>&amp;Toolbar</source>
      <translation>도구 모음(&amp;T)</translation>
    </message>
    <message>
      <source>&amp;Status Bar</source>
      <translation>상태 표시줄(&amp;S)</translation>
    </message>
    <message>
      <source>Status Bar</source>
      <translation>상태 표시줄</translation>
    </message>
    <message>
      <source>&amp;Command Bar</source>
      <translation>명령 표시줄(&amp;C)</translation>
    </message>
    <message>
      <source>Show or hide the command bar</source>
      <translation>명령 표시줄을 표시하거나 숨깁니다</translation>
    </message>
    <message>
      <source>Toggle CommandBar</source>
      <translation>명령 표시줄 전환</translation>
    </message>
    <message>
      <source>&amp;About Vima-Q GUI...</source>
      <translation>Vima-Q GUI 정보(&amp;A)...</translation>
    </message>
    <message>
      <source>About Vima-Q GUI...</source>
      <translation>Vima-Q GUI 정보...</translation>
    </message>
    <message>
      <source>Check for Update</source>
      <translation>업데이트 확인</translation>
    </message>
    <message>
      <source>Board List</source>
      <translation>보드 목록</translation>
    </message>
    <message>
      <source>Show the Board List windows.</source>
      <translation>보드 목록 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show Board List</source>
      <translation>보드 목록 보기</translation>
    </message>
    <message>
      <source>Parameter List</source>
      <translation>파라미터 목록</translation>
    </message>
    <message>
      <source>Show the Parameter List window.</source>
      <translation>파라미터 목록 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show Parameter List</source>
      <translation>파라미터 목록 보기</translation>
    </message>
    <message>
      <source>Axis Parameter</source>
      <translation>축 파라미터</translation>
    </message>
    <message>
      <source>Show the Axis Parameter window.</source>
      <translation>축 파라미터 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show Axis Parameter</source>
      <translation>축 파라미터 보기</translation>
    </message>
    <message>
      <source>I/O Monitor</source>
      <translation>I/O 모니터</translation>
    </message>
    <message>
      <source>Show the I/O Monitor window.</source>
      <translation>I/O 모니터 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show I/O Monitor</source>
      <translation>I/O 모니터 보기</translation>
    </message>
    <message>
      <source>I/O Setting</source>
      <translation>I/O 설정</translation>
    </message>
    <message>
      <source>Show the I/O Setting window.</source>
      <translation>I/O 설정 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show I/O Setting</source>
      <translation>I/O 설정 보기</translation>
    </message>
    <message>
      <source>Motion Test</source>
      <translation>모션 테스트</translation>
    </message>
    <message>
      <source>Show the Motion Test window.</source>
      <translation>모션 테스트 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show Motion Test</source>
      <translation>모션 테스트 보기</translation>
    </message>
    <message>
      <source>Position Table</source>
      <translation>위치 테이블</translation>
    </message>
    <message>
      <source>Show the Position Table window.</source>
      <translation>위치 테이블 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show Position Table</source>
      <translation>위치 테이블 보기</translation>
    </message>
    <message>
      <source>Ready</source>
      <translation>준비</translation>
    </message>
    <message>
      <source>CAP</source>
      <translation>CAP</translation>
    </message>
    <message>
      <source>NUM</source>
      <translation>NUM</translation>
    </message>
    <message>
      <source>SCRL</source>
      <translation>SCRL</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>오류</translation>
    </message>
    <message>
      <source>Serial communication was disconnected.</source>
      <translation>시리얼 통신 연결이 끊어졌습니다.</translation>
    </message>
  </context>
  <context>
    <name>CMessageBar</name>
    <message>
      <source>Command Message</source>
      <translation>명령 메시지</translation>
    </message>
  </context>
  <context>
    <name>CProgressDlg</name>
    <message>
      <source>Cancel</source>
      <translation>취소</translation>
    </message>
    <message>
      <source>Loading...</source>
      <translation>읽는 중...</translation>
    </message>
    <message>
      <source>Loading I/O Mapping Data..</source>
      <translation>I/O 매핑 데이터를 읽는 중..</translation>
    </message>
    <message>
      <source>Loading Parameters..</source>
      <translation>파라미터를 읽는 중..</translation>
    </message>
    <message>
      <source>Loading Position Table Data..</source>
      <translation>위치 테이블 데이터를 읽는 중..</translation>
    </message>
  </context>
  <context>
    <name>CViewBoardList</name>
    <message>
      <source>Controller List</source>
      <translation>컨트롤러 목록</translation>
    </message>
    <message>
      <source>Parameter</source>
      <translation>파라미터</translation>
    </message>
    <message>
      <source>Parameter List</source>
      <translation>파라미터 목록</translation>
    </message>
    <message>
      <source>Axis Parameter</source>
      <translation>축 파라미터</translation>
    </message>
    <message>
      <source>I/O</source>
      <translation>입출력</translation>
    </message>
    <message>
      <source>I/O Monitor</source>
      <translation>I/O 모니터</translation>
    </message>
    <message>
      <source>I/O Setting</source>
      <translation>I/O 설정</translation>
    </message>
    <message>
      <source>Motion</source>
      <translation>모션</translation>
    </message>
    <message>
      <source>Motion Test</source>
      <translation>모션 테스트</translation>
    </message>
    <message>
      <source>Repeat Test</source>
      <translation>반복 테스트</translation>
    </message>
    <message>
      <source>Position Table</source>
      <translation>위치 테이블</translation>
    </message>
    <message>
      <source>Device List</source>
      <translation>장치 목록</translation>
    </message>
    <message>
      <source>Type</source>
      <translation>형식</translation>
    </message>
    <message>
      <source>Motor</source>
      <translation>모터</translation>
    </message>
    <message>
      <source>Information</source>
      <translation>정보</translation>
    </message>
    <message>
      <source>Baudrate : %1</source>
      <translation>통신 속도 : %1</translation>
    </message>
    <message>
      <source>Ver : %1</source>
      <translation>버전 : %1</translation>
    </message>
  </context>
  <context>
    <name>tavo::CSlaveSelector</name>
    <message>
      <source>Slave No</source>
      <translation>슬레이브 번호</translation>
    </message>
  </context>
  <context>
    <name>tavo::CDriveView</name>
    <message>
      <source>Loading Parameters</source>
      <translation>파라미터 읽는 중</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewAxisParam</name>
    <message>
      <source>Reading Parameter</source>
      <translation>파라미터 읽는 중</translation>
    </message>
    <message>
      <source>Inposition</source>
      <translation>인포지션</translation>
    </message>
    <message>
      <source>INP Value</source>
      <translation>INP 값</translation>
    </message>
    <message>
      <source>Pos Tracking Limit</source>
      <translation>위치 추종 한계</translation>
    </message>
    <message>
      <source>Motor Direction</source>
      <translation>모터 방향</translation>
    </message>
    <message>
      <source>CW</source>
      <translation>CW</translation>
    </message>
    <message>
      <source>CCW</source>
      <translation>CCW</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Origin Direction</source>
      <translation>원점 방향</translation>
    </message>
    <message>
      <source>Origin Offset</source>
      <translation>원점 오프셋</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Origin Position Set</source>
      <translation>원점 위치 설정</translation>
    </message>
    <message>
      <source>H/W Limit Stop Mode</source>
      <translation>H/W 리밋 정지 방식</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>S/W +Limit Value</source>
      <translation>S/W +리밋 값</translation>
    </message>
    <message>
      <source>S/W -Limit Value</source>
      <translation>S/W -리밋 값</translation>
    </message>
    <message>
      <source>Speed Override</source>
      <translation>속도 오버라이드</translation>
    </message>
    <message>
      <source>Max Speed Ratio</source>
      <translation>최대 속도 비율</translation>
    </message>
    <message>
      <source>%</source>
      <translation>%</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewAxisParam2</name>
    <message>
      <source>Run/Stop Signal Logic</source>
      <translation>운전/정지 신호 논리</translation>
    </message>
    <message>
      <source>Low Active</source>
      <translation>Low 액티브</translation>
    </message>
    <message>
      <source>High Active</source>
      <translation>High 액티브</translation>
    </message>
    <message>
      <source>Motor Direction</source>
      <translation>모터 방향</translation>
    </message>
    <message>
      <source>CW</source>
      <translation>CW</translation>
    </message>
    <message>
      <source>CCW</source>
      <translation>CCW</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Origin Direction</source>
      <translation>원점 방향</translation>
    </message>
    <message>
      <source>Origin Offset</source>
      <translation>원점 오프셋</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Origin Position Set</source>
      <translation>원점 위치 설정</translation>
    </message>
    <message>
      <source>H/W Limit Stop Mode</source>
      <translation>H/W 리밋 정지 방식</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>S/W +Limit Value</source>
      <translation>S/W +리밋 값</translation>
    </message>
    <message>
      <source>S/W -Limit Value</source>
      <translation>S/W -리밋 값</translation>
    </message>
    <message>
      <source>Speed Override</source>
      <translation>속도 오버라이드</translation>
    </message>
    <message>
      <source>Max Speed Ratio</source>
      <translation>최대 속도 비율</translation>
    </message>
    <message>
      <source>%</source>
      <translation>%</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewAxisParam3</name>
    <message>
      <source>Encoder Direction</source>
      <translation>엔코더 방향</translation>
    </message>
    <message>
      <source>Pulse Type</source>
      <translation>펄스 방식</translation>
    </message>
    <message>
      <source>1 pulse</source>
      <translation>1 펄스</translation>
    </message>
    <message>
      <source>2 pulse</source>
      <translation>2 펄스</translation>
    </message>
    <message>
      <source>Encoder Multiply</source>
      <translation>엔코더 체배</translation>
    </message>
    <message>
      <source>x1</source>
      <translation>x1</translation>
    </message>
    <message>
      <source>x2</source>
      <translation>x2</translation>
    </message>
    <message>
      <source>x4</source>
      <translation>x4</translation>
    </message>
    <message>
      <source>Motor Direction</source>
      <translation>모터 방향</translation>
    </message>
    <message>
      <source>CW</source>
      <translation>CW</translation>
    </message>
    <message>
      <source>CCW</source>
      <translation>CCW</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Origin Direction</source>
      <translation>원점 방향</translation>
    </message>
    <message>
      <source>Origin Offset</source>
      <translation>원점 오프셋</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Origin Position Set</source>
      <translation>원점 위치 설정</translation>
    </message>
    <message>
      <source>H/W Limit Stop Mode</source>
      <translation>H/W 리밋 정지 방식</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>S/W +Limit Value</source>
      <translation>S/W +리밋 값</translation>
    </message>
    <message>
      <source>S/W -Limit Value</source>
      <translation>S/W -리밋 값</translation>
    </message>
    <message>
      <source>Speed Override</source>
      <translation>속도 오버라이드</translation>
    </message>
    <message>
      <source>Max Speed Ratio</source>
      <translation>최대 속도 비율</translation>
    </message>
    <message>
      <source>%</source>
      <translation>%</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
</TS>